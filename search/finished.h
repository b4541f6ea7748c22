// The deepest iteration that a search thread has finished, with the moves
// and scores of its lines. The threads of one search work on the same
// iterations; the first to finish one ends it for the others, which take
// its lines and go on with the next, rather than finish the iteration
// again on their own. Each search has its own (SearchControl::finished).
#pragma once

#include <atomic>
#include <mutex>

#include "search/request.h"

struct FinishedIteration {
    int iteration;
    int moves[MaxSearchLines];   // the lines' root moves, best first
    int scores[MaxSearchLines];
    bool smooth;                 // the best line's move and score held throughout
};

class FinishedIterations {
public:
    // The deepest iteration finished in this search; 0 for none. Cheap:
    // every thread asks every few hundred nodes.
    int Deepest() const { return deepest.load(std::memory_order_relaxed); }
    // Offers a finished iteration; kept when it is deeper than the one held.
    void Offer(const FinishedIteration& finished);
    // The deepest finished iteration.
    void Read(FinishedIteration* finished) const;

private:
    mutable std::mutex lock;
    FinishedIteration record{};
    // Read by every thread: apart from the record.
    alignas(64) std::atomic<int> deepest{0};
};
