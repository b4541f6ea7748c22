// The time-control settings and the clocks (seconds).
#pragma once

extern int movesPerControl;  // 0: all remaining moves; -1: fixed time per move
extern int controlTime;      // seconds per control; per move when fixed
extern int increment;
extern int movesToGo[2];
extern int clockTime[2];
extern bool secondControlPending;
extern int secondMoves;  // 0: all remaining moves
extern int secondTime;

struct Position;

// Charges the seconds a move took to the clock of p's side to move.
void UpdateClock(const Position* p, int seconds);
