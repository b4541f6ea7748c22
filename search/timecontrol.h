// The game's time control and clocks, all in milliseconds.
//
// Front ends set the clock through the calls below and nothing else:
//   xboard  level MPS BASE INC  -> SetLevel          st SECONDS -> SetFixedTime
//           time / otim (1/100) -> SetEngineClock / SetOpponentClock (x 10)
//   console level M/T[+I] [M2/T2] -> SetLevel, SetSecondControl; level fixed/T -> SetFixedTime
//   UCI     go wtime btime winc binc movestogo -> SetClocks; go movetime -> the request's limits.moveTime
// The engine's turn hands the clocks set by role to its colour
// (AssignClocks) and charges the time it took (UpdateClock); a ponder hit
// assigns them too (RunningSearch::PonderHit). A search takes its budget
// from a copy of the clock in its request (search/timemanager.h).
//
// Whatever is set, a search stops in time to leave moveOverhead (what the
// interface may add to a move) and a small reserve on the clock for this
// move and every move still due in the current control.
#pragma once

struct Position;

// Milliseconds the interface may add to a move on its own account (its
// round trip, a virtual display): the limits of every budget leave it free.
// xboard under a virtual display takes 75-100 ms (busy machine: 100-170 ms)
// for a move Kiv sends at once, but only a few milliseconds beyond a search
// that lasts longer than that; so the target keeps only ReplyTime of the
// overhead free, and the hard limit, for this move and every move still due
// in the control, all of it.
constexpr int DefaultMoveOverhead = 120;
constexpr int MaxMoveOverhead = 10000;
// What the interface adds beyond a search longer than its own answer time
// (xboard: 3-9 ms median, 18 ms at 90 %).
constexpr int ReplyTime = 20;
// Time the clock keeps beyond the overheads: the stop of a search, the
// move's reply and a busy machine's scheduling take some milliseconds.
constexpr int ClockReserve = 20;

// Values beyond this are taken as this, so that no sum of clocks overflows.
constexpr long long MaxClockTime = 1000000000000LL;

struct GameClock {
    int movesPerControl = 60;      // 0: all remaining moves; -1: fixed time per move
    long long controlTime = 300000;  // per control; per move when fixed
    long long increment = 0;       // added after every move
    int movesToGo[2] = {60, 60};   // by colour
    long long clockTime[2] = {300000, 300000};  // by colour; below 0 when overdrawn
    bool secondControlPending = false;
    int secondMoves = 0;  // 0: all remaining moves
    long long secondTime = 0;
    int moveOverhead = DefaultMoveOverhead;
    // Clocks the interface set by role, waiting for the engine's next turn.
    struct RoleClock {
        long long time = 0;
        bool set = false;
    };
    RoleClock engineClock, opponentClock;

    // A new control for both sides: moves per control (0: all moves), the
    // base time and the increment. Clears a second control and clocks set
    // by role.
    void SetLevel(int moves, long long base, long long increment);
    // A second control that follows the first one's moves (0: all moves); a
    // time of 0 or less sets none.
    void SetSecondControl(int moves, long long time);
    // The same time for every move; the clocks are left as they are.
    void SetFixedTime(long long time);
    // The interface's reading of the engine's / the opponent's clock,
    // whichever colour the engine plays: they go to a colour at the
    // engine's next turn.
    void SetEngineClock(long long time);
    void SetOpponentClock(long long time);
    // The engine plays side: the clocks set by role since the last call
    // become that side's and the other side's.
    void AssignClocks(int engineSide);
    // Both clocks by colour, the increment of the side to move, and the
    // moves to the next control (0 or less: the rest of the game).
    void SetClocks(int sideToMove, long long whiteTime, long long blackTime, long long whiteIncrement,
                   long long blackIncrement, int movesToGo);
    // Charges a move's time to the clock of p's side to move, adds the
    // increment, counts down the moves to go and switches to a second
    // control.
    void UpdateClock(const Position* p, long long elapsed);
};
