// The root search: iterative deepening over the root moves, the body of
// every search thread.
#pragma once

#include "search/searchdata.h"

// Revision identification of the search, shown in the banner.
extern const char SearchVersion[];

// Searches sd's position by iterative deepening and leaves the best move in
// sd->bestMove. The master thread reports, builds the principal variation
// and applies the time rules; a helper releases its position and sd at the end.
int RootSearch(SearchData* sd);
// Fills principalVariation from the transposition table, starting with
// rootMove, and sets ponderMove to the expected reply.
void BuildPV(Position* p, int rootMove);
// Orders the moves after the first by descending node count.
void SortRootMoves(int count, int* moves, long long* counts);
