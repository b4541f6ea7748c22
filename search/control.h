// Process-wide values through which the front end steers a search and the
// search reports back. Values touched by several threads are atomics used
// with relaxed ordering: plain shared words, without the data race.
#pragma once

#include <atomic>

// What the running search is for (searchMode).
constexpr int ModeNormal = 1;   // the engine's own timed move
constexpr int ModePonder = 2;   // thinking on the opponent's time
constexpr int ModePuzzle = 3;   // short search for a move to ponder on
constexpr int ModeAnalyze = 4;  // search without end
constexpr int ModeAborted = 5;  // a command ended the search

template <typename T>
struct Shared {
    std::atomic<T> value;
    constexpr Shared(T v = T()) : value(v) {}
    operator T() const { return value.load(std::memory_order_relaxed); }
    Shared& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    // A load and a store, not a locked add: counters shared by the search
    // threads may lose an increment now and then, which the statistics
    // tolerate, and the hot path stays as cheap as a plain int.
    Shared& operator+=(T v) {
        value.store(value.load(std::memory_order_relaxed) + v, std::memory_order_relaxed);
        return *this;
    }
    Shared& operator++() { return *this += T(1); }
};

extern Shared<int> searchMode;
extern Shared<int> abortSearch;

// Input polling (times in hundredths of a second since an arbitrary start).
extern Shared<int> pollInterval;
extern Shared<long long> nextPoll;
extern Shared<unsigned> searchStart;
extern Shared<unsigned> currentTime;
extern Shared<unsigned> stopTime;
extern Shared<unsigned> hitTime;
extern Shared<int> stopAfterPonder;
extern Shared<int> expectedMove;
extern Shared<int> opponentMove;
extern Shared<int> ponderHit;
extern Shared<int> ponderMove;

// Node counters of the full-width and the quiescence search.
extern Shared<long long> fullNodes;
extern Shared<long long> quiesceNodes;

// Thinking output.
extern Shared<int> showThinking;
extern Shared<int> postMode;

// Root search results and deadlines.
extern Shared<int> rootFailLow;
extern Shared<int> bestMoveTime;
extern Shared<unsigned> softLimit;
extern Shared<unsigned> earlyLimit;

// Processors to search with; below 2 the main thread searches alone.
extern Shared<int> numCPUs;

// The clock: milliseconds since an arbitrary start, divided by 10.
unsigned ReadClock();
