#include "search/timecontrol.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "base/output.h"
#include "base/text.h"
#include "board/position.h"
#include "search/control.h"

int movesPerControl = 60;
long long controlTime = 300000;
long long increment = 0;
int movesToGo[2] = {60, 60};
long long clockTime[2] = {300000, 300000};
bool secondControlPending = false;
int secondMoves = 0;
long long secondTime = 0;
int moveOverhead = DefaultMoveOverhead;

namespace {

// Clocks the interface set by role, waiting for the engine's next turn.
struct RoleClock {
    long long time;
    bool set;
};
RoleClock engineClock{0, false}, opponentClock{0, false};

// The colour whose clock the running search's budget was taken from.
int budgetSide = White;

long long Bounded(long long time) { return std::clamp(time, -MaxClockTime, MaxClockTime); }

// A clock as hundredths for TimeText; an overdrawn clock shows 0.
unsigned Hundredths(long long time) {
    return time > 0 ? static_cast<unsigned>(std::min(time / 10, static_cast<long long>(UINT_MAX))) : 0;
}

double Seconds(double time) { return time / 1000; }

// The budget as the time control's formulas give it, before the overheads.
TimeBudget FormulaBudget(int side, bool print) {
    double clock = static_cast<double>(clockTime[side]);
    double target;
    if (movesToGo[side] > 0) {
        // Once the other side has switched to a second control of all moves,
        // no per-control share caps a side still counting down its first.
        double cap = movesPerControl > 0 ? controlTime * 1.625 / movesPerControl + increment * 0.75
                                         : std::numeric_limits<double>::infinity();
        if (print) Print(1, "TC: %d moves in %s\n", movesToGo[side], TimeText(Hundredths(clockTime[side])));
        target = clock * 0.875 / movesToGo[side] + increment * 0.75;
        if (target > cap) target = cap;
        if (secondControlPending && movesToGo[side] <= 5) {
            int moves = secondMoves ? secondMoves : 60;
            target = (static_cast<double>(secondTime / moves) + target) * 0.5;
            if (print) Print(1, "Adjusted timing to %.4f secs\n", Seconds(target));
        }
    } else {
        double cap = clock * 0.0271;
        if (print) Print(1, "TC: all moves in %s\n", TimeText(Hundredths(clockTime[side])));
        target = clock * 0.0146 + increment * 0.75;
        if (target > cap) target = cap;
    }
    double maximum = 4 * target;
    if (maximum > clock) maximum = clock * 0.5;
    if (target > maximum) target = maximum * 0.67;
    return {target, maximum};
}

// What the interface leaves of a budget: a move may cost moveOverhead on
// top of the search, and the search may use at most what keeps the
// overhead of every move still due in this control and the reserve on the
// clock. The target, a search that outlasts the interface's own answer
// time, costs only ReplyTime more. Never below 0: a search without time
// plays the move of its first iterations (FirstTimedIteration).
TimeBudget Affordable(TimeBudget b, double room) {
    double maximum = std::min(b.maximum - moveOverhead, room);
    double target = std::min(b.target - std::min(moveOverhead, ReplyTime), maximum);
    return {std::max(target, 0.0), std::max(maximum, 0.0)};
}

TimeBudget Budget(int side, bool print) {
    long long fixed = searchLimits.moveTime > 0 ? searchLimits.moveTime : movesPerControl < 0 ? controlTime : -1;
    if (fixed >= 0) {
        // Each move must end within its own time: no clock carries a slow
        // answer over to the next move, so the overhead is kept twice, for
        // the interface's slowest answers on a busy machine (a second a move
        // under xboard: up to 140 ms beyond Kiv's search).
        double time = static_cast<double>(fixed) - ClockReserve - moveOverhead;
        return Affordable({time, time}, time);
    }
    int due = std::max(movesToGo[side], 1);
    double room = static_cast<double>(clockTime[side]) - static_cast<double>(due) * moveOverhead - ClockReserve;
    TimeBudget b = Affordable(FormulaBudget(side, print), room);
    if (print) Print(1, "TL: %.2f/%.2f\n", Seconds(b.target), Seconds(b.maximum));
    return b;
}

}  // namespace

void SetLevel(int moves, long long base, long long inc) {
    movesPerControl = moves;
    movesToGo[White] = movesToGo[Black] = moves;
    controlTime = Bounded(base);
    clockTime[White] = clockTime[Black] = controlTime;
    increment = Bounded(inc);
    secondControlPending = false;
    engineClock.set = opponentClock.set = false;
}

void SetSecondControl(int moves, long long time) {
    secondControlPending = time > 0 && moves >= 0;
    if (!secondControlPending) return;
    secondMoves = moves;
    secondTime = Bounded(time);
}

void SetFixedTime(long long time) {
    movesPerControl = -1;
    controlTime = Bounded(time);
    secondControlPending = false;
}

void SetEngineClock(long long time) { engineClock = {Bounded(time), true}; }
void SetOpponentClock(long long time) { opponentClock = {Bounded(time), true}; }

void AssignClocks(int engineSide) {
    if (engineClock.set) clockTime[engineSide] = engineClock.time;
    if (opponentClock.set) clockTime[engineSide ^ 1] = opponentClock.time;
    engineClock.set = opponentClock.set = false;
}

void SetClocks(int sideToMove, long long whiteTime, long long blackTime, long long whiteIncrement,
               long long blackIncrement, int moves) {
    clockTime[White] = Bounded(whiteTime);
    clockTime[Black] = Bounded(blackTime);
    increment = Bounded(sideToMove == White ? whiteIncrement : blackIncrement);
    movesPerControl = std::max(moves, 0);
    movesToGo[White] = movesToGo[Black] = movesPerControl;
    // The control's length is not told: the clock stands for it, which
    // leaves the clock's share per move uncapped.
    controlTime = clockTime[sideToMove];
    secondControlPending = false;
    engineClock.set = opponentClock.set = false;
}

TimeBudget AllocateTime(const Position* p) {
    budgetSide = p->ToMove;
    return Budget(budgetSide, true);
}

void SetDeadlines(long long start, TimeBudget b) {
    softLimit = start + static_cast<long long>(b.target);
    earlyLimit = start + static_cast<long long>(b.target * 0.85);
    stopTime = start + static_cast<long long>(b.maximum);
}

void TightenDeadlinesAtHit(long long now) {
    AssignClocks(budgetSide);
    long long soft = softLimit, early = earlyLimit, stop = stopTime;
    SetDeadlines(now, Budget(budgetSide, false));
    softLimit = std::min<long long>(soft, softLimit);
    earlyLimit = std::min<long long>(early, earlyLimit);
    stopTime = std::min<long long>(stop, stopTime);
}

void UpdateClock(const Position* p, long long elapsed) {
    int side = p->ToMove;
    clockTime[side] = Bounded(clockTime[side] + increment - elapsed);
    if (movesToGo[side] > 0 && --movesToGo[side] <= 0) {
        if (secondControlPending) {
            Print(0, "Switching to second time control.\n");
            movesPerControl = secondMoves;
            controlTime = secondTime;
            secondControlPending = false;
        }
        movesToGo[side] = movesPerControl;
        clockTime[side] = Bounded(clockTime[side] + controlTime);
    }
}
