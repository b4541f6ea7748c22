// The root moves a search chooses from: every legal move, or those of a
// list the front end set (UCI's "go searchmoves"; MultiPV will pick its
// lines from the same list).
#pragma once

#include "board/position.h"

// Limits the searches that follow to the moves of the list that are legal
// at their root; an empty list lifts the limit. Not while a search runs.
void SetRootMoves(const int* moves, int count);
// The legal moves of p a search may choose from, in generation order.
int GenRootMoves(Position* p, int* list);
