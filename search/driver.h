// The one entry point through which the front end asks for a search.
#pragma once

#include "board/position.h"
#include "search/request.h"

// Searches p (left as it was) as request asks, on request.threads threads
// and with request.searcher's tables: the best move (0 without a legal
// move; the only one, unsearched, outside analysis), the lines and the
// statistics.
SearchResult Think(const Position* p, const SearchRequest& request);
// Starts the helper threads of run (as many as its request asks, less
// one, no more than its searcher allows) on copies of p.
void StartHelpers(const Position* p, RunningSearch& run);
// Stops run and joins its helper threads, if any run.
void StopHelpers(RunningSearch& run);

// The processors this process may run on.
int UsableProcessors();
