// Staged move selection: the moves of a node one at a time, the cheapest
// and most promising first, generated only when a stage needs them.
#pragma once

#include "search/searchdata.h"

// The next pseudo-legal move of the current node (side to move not in
// check), or 0 when the list is exhausted.
int NextMove(SearchData* sd);
// The same for a side in check; the moves need not all be evasions.
int NextEvasion(SearchData* sd);
// The next capture or queen promotion of a quiescence node that does not
// lose material, most valuable victims first; 0 when none is left.
int NextCapture(SearchData* sd, int alpha);
// Records a quiet move that caused a beta cutoff at the current ply.
void UpdateKillers(SearchData* sd, int move);
