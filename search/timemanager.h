// The time rules of one search: its budget, taken from the clock of its
// request, the deadlines from its start, and the answers to "stop now?"
// and "start another iteration?". All times in milliseconds on the clock of
// ReadMilliseconds.
#pragma once

#include "base/shared.h"
#include "search/request.h"

// The iterations before this one end only by a limit or a stop: they take a
// few milliseconds, and their move is far better than none searched.
constexpr int FirstTimedIteration = 3;

// Target and maximum time for a move.
struct TimeBudget {
    double target;
    double maximum;
};
// The budget of side's move under clock. A fixed time per move (moveTime
// above 0, else a fixed control) prints nothing; otherwise, with print,
// the time-control lines are printed.
TimeBudget AllocateTime(const GameClock& clock, long long moveTime, int side, bool print);

class TimeManager {
public:
    // The rules of a search of the request for side to move, begun at
    // start: the budget (its time-control lines printed) and its deadlines.
    TimeManager(const SearchRequest& request, int side, long long start);

    // The mode of the running search; it changes at a ponder hit and when
    // a command ends the search (ModeAborted). Every search thread reads it.
    int Mode() const { return mode; }
    void SetMode(int m) { mode = m; }
    // Whether the time rules end this search: the engine's own move, not
    // pondering, analysis or an infinite search.
    bool Timed() const { return mode == ModeNormal && !infinite; }

    // Stop now? Asked at the master's polls: the node limit, or the hard
    // time limit of a timed search from FirstTimedIteration on.
    bool StopNow(long long now, long long nodes, int iteration) const;
    // Stop now? Asked once the first root move of an iteration is searched
    // and has not failed low: the soft limit ends the search there.
    bool StopAfterFirstMove(long long now, int iteration);
    // Start another iteration after iteration? Not once the depth, node,
    // iteration-node (from the least iterations on) or puzzle limit is
    // reached: every thread then ends its search.
    bool LimitReached(int iteration, long long nodes) const;
    // The same by the time rules, for the master, after an iteration that
    // began at iterationStart: not past the soft limit, nor past the early
    // limit after a smooth iteration (the best line's move and score held
    // throughout), nor when the next iteration could not finish its first
    // move before the soft limit. The master then ends the search for all.
    bool StartIteration(int iteration, long long now, long long iterationStart, bool smooth);
    // The mate rules after iteration, whose best line has estimate: a mate
    // found again, or the mate of the limits, ends the search (true).
    // lastMate is the thread's record of the last mate score it saw.
    bool MateEnds(int iteration, int estimate, int* lastMate, bool master);

    // A ponder hit at now: the search goes on as the engine's own timed
    // search, with the clocks set by role in clock assigned, and no
    // deadline later than the same budget taken from now. True when its
    // time is up already at current (a time rule fired while pondering, or
    // the hard limit has passed).
    bool PonderHit(long long now, long long current, GameClock& clock);

    // Deadlines of a search that starts at start with budget b.
    void SetDeadlines(long long start, TimeBudget b);
    long long SoftLimit() const { return softLimit; }
    long long EarlyLimit() const { return earlyLimit; }
    long long StopTime() const { return stopTime; }

private:
    // The time rules fired at iteration cut: in the engine's own timed
    // search they end the search; while pondering they mark where a timed
    // search would have ended.
    bool TimeIsUp(int cut);

    SearchLimits limits;
    int side;
    Shared<int> mode;
    Shared<bool> infinite;
    bool stopAfterPonder = false;
    long long softLimit = 0, earlyLimit = 0, stopTime = 0;
};
