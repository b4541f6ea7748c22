// The words that the threads of one search share: the stop word, the totals
// of the threads' counts, the tablebase counts and the deepest iteration
// finished. One lives in each
// RunningSearch; every thread's SearchData points to it. Values touched by
// several threads are atomics used with relaxed ordering: plain shared
// words, without the data race.
#pragma once

#include "base/shared.h"
#include "search/finished.h"
#include "tablebase/probe.h"

// Statistics each thread counts for itself (SearchData::counts); FlushCounts
// adds them to the search's totals now and then, so that the threads do not
// all write one cache line at every node.
enum SearchCounter {
    FullNodeCount,
    QuiesceNodeCount,
    TransProbeCount,
    TransHitCount,
    CheckExtensionCount,
    DoubleCheckCount,
    DiscoveredCheckCount,
    SingleReplyCount,
    RecaptureCount,
    PassedPawnCount,
    ZugzwangCount,
    SearchCounterKinds
};

struct SearchControl {
    // Set to end the search: every thread returns at its next node.
    LoneShared<int> abort;
    // The threads' flushed counts, each total on a cache line of its own
    // (a neighbour that every thread reads at every node, the stop word,
    // would otherwise miss at each flush).
    LoneShared<long long> totals[SearchCounterKinds];
    // The tablebase probes of the search.
    alignas(64) TableCounts tables;
    // The deepest iteration a thread has finished, for the others to take.
    FinishedIterations finished;

    // The nodes of both searches that the threads have flushed so far.
    long long Nodes() const { return totals[FullNodeCount] + totals[QuiesceNodeCount]; }
};
