#include "search/timemanager.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "base/output.h"
#include "base/text.h"
#include "board/types.h"
#include "search/scores.h"

namespace {

// How much of the last iteration's time must still fit before the soft
// limit for the next one to begin. The next one takes two to three times as
// long, but it is worth beginning if its first move, most of its time, can
// end near the soft limit: a search that stops at the soft limit only
// after its first move still finds a fail low, and time left unused at the
// end of a game is lost (with a growth of 2, 40 moves in 30 s took 10 %
// less a move than the control's share).
constexpr int IterationGrowth = 1;

// A clock as hundredths for TimeText; an overdrawn clock shows 0.
unsigned Hundredths(long long time) {
    return time > 0 ? static_cast<unsigned>(std::min(time / 10, static_cast<long long>(UINT_MAX))) : 0;
}

double Seconds(double time) { return time / 1000; }

// The budget as the time control's formulas give it, before the overheads.
TimeBudget FormulaBudget(const GameClock& c, int side, bool print) {
    double clock = static_cast<double>(c.clockTime[side]);
    double target;
    if (c.movesToGo[side] > 0) {
        // Once the other side has switched to a second control of all moves,
        // no per-control share caps a side still counting down its first.
        double cap = c.movesPerControl > 0 ? c.controlTime * 1.625 / c.movesPerControl + c.increment * 0.75
                                           : std::numeric_limits<double>::infinity();
        if (print) Print(1, "TC: %d moves in %s\n", c.movesToGo[side], TimeText(Hundredths(c.clockTime[side])));
        target = clock * 0.875 / c.movesToGo[side] + c.increment * 0.75;
        if (target > cap) target = cap;
        if (c.secondControlPending && c.movesToGo[side] <= 5) {
            int moves = c.secondMoves ? c.secondMoves : 60;
            target = (static_cast<double>(c.secondTime / moves) + target) * 0.5;
            if (print) Print(1, "Adjusted timing to %.4f secs\n", Seconds(target));
        }
    } else {
        double cap = clock * 0.0271;
        if (print) Print(1, "TC: all moves in %s\n", TimeText(Hundredths(c.clockTime[side])));
        target = clock * 0.0146 + c.increment * 0.75;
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
TimeBudget Affordable(TimeBudget b, double room, int moveOverhead) {
    double maximum = std::min(b.maximum - moveOverhead, room);
    double target = std::min(b.target - std::min(moveOverhead, ReplyTime), maximum);
    return {std::max(target, 0.0), std::max(maximum, 0.0)};
}

}  // namespace

TimeBudget AllocateTime(const GameClock& c, long long moveTime, int side, bool print) {
    long long fixed = moveTime > 0 ? moveTime : c.movesPerControl < 0 ? c.controlTime : -1;
    if (fixed >= 0) {
        // Each move must end within its own time: no clock carries a slow
        // answer over to the next move, so the overhead is kept twice, for
        // the interface's slowest answers on a busy machine (a second a move
        // under xboard: up to 140 ms beyond Kiv's search).
        double time = static_cast<double>(fixed) - ClockReserve - c.moveOverhead;
        return Affordable({time, time}, time, c.moveOverhead);
    }
    int due = std::max(c.movesToGo[side], 1);
    double room = static_cast<double>(c.clockTime[side]) - static_cast<double>(due) * c.moveOverhead - ClockReserve;
    TimeBudget b = Affordable(FormulaBudget(c, side, print), room, c.moveOverhead);
    if (print) Print(1, "TL: %.2f/%.2f\n", Seconds(b.target), Seconds(b.maximum));
    return b;
}

TimeManager::TimeManager(const SearchRequest& request, int sideToMove, long long start)
    : limits(request.limits), side(sideToMove), mode(request.mode), infinite(request.limits.infinite) {
    SetDeadlines(start, AllocateTime(request.clock, limits.moveTime, side, true));
}

bool TimeManager::StopNow(long long now, long long nodes, int iteration) const {
    if (limits.nodes > 0 && nodes >= limits.nodes) return true;
    return Timed() && now >= stopTime && iteration >= FirstTimedIteration;
}

bool TimeManager::TimeIsUp(int cut) {
    if (cut < FirstTimedIteration) return false;
    if (Timed()) return true;
    if (mode == ModePonder) stopAfterPonder = true;
    return false;
}

bool TimeManager::StopAfterFirstMove(long long now, int iteration) {
    return now >= softLimit && TimeIsUp(iteration);
}

bool TimeManager::LimitReached(int iteration, long long nodes) const {
    if (mode == ModePuzzle && iteration > 4) return true;
    if (limits.nodes > 0 && nodes >= limits.nodes) return true;
    if (limits.iterationNodes > 0 && nodes >= limits.iterationNodes && iteration >= limits.leastIterations) return true;
    return limits.depth > 0 && iteration >= limits.depth;
}

bool TimeManager::StartIteration(int iteration, long long now, long long iterationStart, bool smooth) {
    // An iteration begun too late to search its first move before the
    // soft limit is not begun.
    const bool cannotFinish = now + (now - iterationStart) * IterationGrowth > softLimit;
    return !((now >= softLimit || (smooth && now >= earlyLimit) || cannotFinish) && TimeIsUp(iteration + 1));
}

bool TimeManager::MateEnds(int iteration, int estimate, int* lastMate, bool master) {
    if (IsMateScore(estimate)) {
        if (*lastMate > MateBound && estimate >= *lastMate && iteration > 3) {
            if (Timed()) return true;
            if (master) stopAfterPonder = true;
        } else if (Timed() && *lastMate < MateBound && estimate <= *lastMate && iteration > 3) {
            return true;
        }
        *lastMate = estimate;
    }
    // A mate as short as the one asked for ends the search.
    return limits.mate > 0 && estimate >= Infinity - (2 * limits.mate - 1);
}

bool TimeManager::PonderHit(long long now, long long current, GameClock& clock) {
    mode = ModeNormal;
    infinite = false;
    clock.AssignClocks(side);
    long long soft = softLimit, early = earlyLimit, stop = stopTime;
    SetDeadlines(now, AllocateTime(clock, limits.moveTime, side, false));
    softLimit = std::min(soft, softLimit);
    earlyLimit = std::min(early, earlyLimit);
    stopTime = std::min(stop, stopTime);
    return current >= stopTime || stopAfterPonder;
}

void TimeManager::SetDeadlines(long long start, TimeBudget b) {
    softLimit = start + static_cast<long long>(b.target);
    earlyLimit = start + static_cast<long long>(b.target * 0.85);
    stopTime = start + static_cast<long long>(b.maximum);
}
