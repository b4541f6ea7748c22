// The one entry point through which the front end asks for a move.
#pragma once

#include "board/position.h"

// The move to play in p (a copy the caller owns), 0 without a legal move.
int Think(Position* p);
void StartHelpers(const Position* p);
// Stops and joins the helper threads, if any run.
void StopHelpers();

// The processors this process may run on.
int UsableProcessors();
// A search runs at most this many threads, whatever numCPUs asks (0: no
// limit, the default). Threads beyond the processors they get only make the
// search slower: each adds to the tree, none adds processor time.
void LimitSearchThreads(int threads);
