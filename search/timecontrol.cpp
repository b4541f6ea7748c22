/*
 * Keeps the clocks and the current control in step with what the interface sets and what each move
 * costs. Times set by role wait until AssignClocks gives them a colour; SetLevel and SetClocks
 * drop those still waiting. UpdateClock charges the side to move in the position it gets, so that
 * must still be the side whose time was spent.
 */
#include "search/timecontrol.h"

#include <algorithm>

#include "base/output.h"
#include "board/position.h"

namespace {

// The lower bound is negative because a clock may be overdrawn.
long long Bounded(long long time) { return std::clamp(time, -MaxClockTime, MaxClockTime); }

}  // namespace

void GameClock::SetLevel(int moves, long long base, long long inc) {
    movesPerControl = moves;
    movesToGo[White] = movesToGo[Black] = moves;
    controlTime = Bounded(base);
    clockTime[White] = clockTime[Black] = controlTime;
    increment = Bounded(inc);
    secondControlPending = false;
    engineClock.set = opponentClock.set = false;
}

void GameClock::SetSecondControl(int moves, long long time) {
    // An unusable time or move count also cancels a second control set earlier.
    secondControlPending = time > 0 && moves >= 0;
    if (!secondControlPending) return;
    secondMoves = moves;
    secondTime = Bounded(time);
}

void GameClock::SetFixedTime(long long time) {
    movesPerControl = -1;
    controlTime = Bounded(time);
    secondControlPending = false;
}

void GameClock::SetEngineClock(long long time) { engineClock = {Bounded(time), true}; }
void GameClock::SetOpponentClock(long long time) { opponentClock = {Bounded(time), true}; }

void GameClock::AssignClocks(int engineSide) {
    if (engineClock.set) clockTime[engineSide] = engineClock.time;
    if (opponentClock.set) clockTime[engineSide ^ 1] = opponentClock.time;
    // Each reading is used once, so an old one cannot later overwrite a clock that UpdateClock has
    // charged.
    engineClock.set = opponentClock.set = false;
}

void GameClock::SetClocks(int sideToMove, long long whiteTime, long long blackTime, long long whiteIncrement,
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

void GameClock::UpdateClock(const Position* p, long long elapsed) {
    int side = p->ToMove;
    clockTime[side] = Bounded(clockTime[side] + increment - elapsed);
    // A count of 0 has no control to reach and stays as it is. At 1 this move completes the
    // control, and the new time is added to what is left: 2000 ms plus a control of 300000 gives
    // 302000.
    if (movesToGo[side] > 0 && --movesToGo[side] <= 0) {
        if (secondControlPending) {
            Print(0, "Switching to second time control.\n");
            movesPerControl = secondMoves;
            controlTime = secondTime;
            // The first side to get here switches the shared values; the other picks them up when
            // its own count runs out.
            secondControlPending = false;
        }
        movesToGo[side] = movesPerControl;
        clockTime[side] = Bounded(clockTime[side] + controlTime);
    }
}
