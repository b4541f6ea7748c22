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

// Target and maximum time (seconds) for the move about to be searched in p;
// prints the time-control lines.
struct TimeBudget {
    float target;
    float maximum;
};
TimeBudget AllocateTime(const Position* p);
// Charges a move's whole seconds to the clock of p's side to move, adds the
// increment, counts down the moves to go and switches to a second control.
void UpdateClock(const Position* p, int seconds);
