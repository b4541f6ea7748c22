// What an engine keeps for its searches from one search to the next: the
// hash tables, the helper threads, the cap on threads and the poll interval
// that one search measures for the next. A search reaches it through its
// request (SearchRequest::searcher) and its threads through their records.
// One search at a time uses a Searcher.
#pragma once

#include <thread>

#include "base/shared.h"
#include "eval/caches.h"
#include "search/transposition.h"

struct Searcher {
    Searcher() = default;
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    TransTable transTable;
    EvalCaches evalCaches;
    // A search runs at most this many threads, whatever its request asks (0:
    // no limit, the default). Threads beyond the processors they get only
    // make the search slower: each adds to the tree, none adds processor time.
    int threadLimit = 0;
    // The master's nodes between two looks at the input, measured by the
    // last search that ran long enough (0 before: every flush of the counts).
    Shared<int> pollInterval;
    // The helper threads of the search that runs, started and joined by
    // StartHelpers and StopHelpers (search/driver.h); none between searches.
    std::thread* helperThreads = nullptr;
    int helperCount = 0;
};
