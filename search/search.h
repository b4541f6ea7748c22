// The root search: iterative deepening over the root moves, the body of
// every search thread.
#pragma once

#include "search/searchdata.h"

// Revision identification of the search, shown in the banner.
extern const char SearchVersion[];

// Searches sd's position by iterative deepening for the search sd->run and
// leaves the best move in sd->bestMove. The master thread reports, records
// the lines and the move to ponder on in the run's result and applies the
// time rules; a helper releases its position and sd at the end.
int RootSearch(SearchData* sd);
// The reply to rootMove in p that the line of table after it expects, 0 when
// none (p is left as it was).
int TableReply(TransTable& table, Position* p, int rootMove);
// Orders the moves after the first by descending node count.
void SortRootMoves(int count, int* moves, long long* counts);
