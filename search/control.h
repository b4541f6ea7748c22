// The words that every search thread reads or adds to at nearly every node,
// and the poll interval that one search measures for the next. Values
// touched by several threads are atomics used with relaxed ordering: plain
// shared words, without the data race.
#pragma once

#include "base/shared.h"

// Set to end the running search: every thread returns at its next node.
extern Shared<int> abortSearch;

// The master's nodes between two looks at the input, measured by the last
// search that ran long enough (0 before: every flush of the counts).
extern Shared<int> pollInterval;

// Node counters of the full-width and the quiescence search; every thread
// adds to them every thousand nodes or so.
extern LoneShared<long long> fullNodes;
extern LoneShared<long long> quiesceNodes;
