// Process-wide values through which the front end steers a search and the
// search reports back. Values touched by several threads are atomics used
// with relaxed ordering: plain shared words, without the data race.
#pragma once

#include "base/shared.h"

// What the running search is for (searchMode).
constexpr int ModeNormal = 1;   // the engine's own timed move
constexpr int ModePonder = 2;   // thinking on the opponent's time
constexpr int ModePuzzle = 3;   // short search for a move to ponder on
constexpr int ModeAnalyze = 4;  // search without end
constexpr int ModeAborted = 5;  // a command ended the search

extern Shared<int> searchMode;
extern Shared<int> abortSearch;

// Input polling and the deadlines of the running search: milliseconds on
// the clock of ReadMilliseconds. Only the thread that runs Think writes them.
extern Shared<int> pollInterval;
extern Shared<long long> nextPoll;
extern Shared<long long> searchStart;
extern LoneShared<long long> currentTime;  // written at every clock check
extern Shared<long long> stopTime;
extern Shared<long long> hitTime;
extern Shared<int> stopAfterPonder;
extern Shared<int> expectedMove;
extern Shared<int> opponentMove;
extern Shared<int> ponderHit;
extern Shared<int> ponderMove;

// Node counters of the full-width and the quiescence search; every thread
// adds to them every thousand nodes or so.
extern LoneShared<long long> fullNodes;
extern LoneShared<long long> quiesceNodes;

// Thinking output.
extern Shared<int> showThinking;
extern Shared<int> postMode;

// Root search results and deadlines (milliseconds, as above).
extern Shared<int> rootFailLow;
extern Shared<int> bestMoveTime;  // seconds into the search when the best move last changed
extern Shared<long long> softLimit;
extern Shared<long long> earlyLimit;

// Processors to search with; below 2 the main thread searches alone.
extern Shared<int> numCPUs;

// What ends the searches to come besides the time control, set by a front
// end before it calls Think; the fields keep their values until changed
// (xboard's sd holds for the rest of the game; UCI sets the whole record at
// every go). Written only while no search runs. Zero means no limit.
struct SearchLimits {
    int depth = 0;           // no iteration beyond this one (xboard sd, go depth)
    long long nodes = 0;     // stop once this many nodes are searched (go nodes)
    long long moveTime = 0;  // milliseconds for the search, in place of the clocks (go movetime)
    int mate = 0;            // stop once a mate in this many moves is found (go mate)
    // No time rule and no mate found ends the search, only a limit above or
    // a stop from the front end (go infinite; go ponder until ponderhit).
    bool infinite = false;
    // No iteration begins once the search has searched this many nodes, so
    // that its lines are those of whole iterations (a weaker level's budget).
    long long iterationNodes = 0;
    // At most this many search threads, whatever numCPUs asks.
    int threads = 0;
    // The engine's own timed search answers no sooner than this share of
    // its target time after it began (or after a ponder hit): the time the
    // search leaves of it is waited out, reading input. 0: no wait.
    double thinkShare = 0;
};
extern SearchLimits searchLimits;

// Whether the running search is one that the time rules end: the engine's
// own move, not pondering, analysis or an infinite search.
bool TimedSearch();
// The iterations before this one end only by a limit or a stop: they take a
// few milliseconds, and their move is far better than none searched.
constexpr int FirstTimedIteration = 3;
