// Pawn-structure evaluation and the pawn hash table.
#pragma once

#include "search/control.h"

// Pawn-hash statistics of the current search.
extern Shared<int> pawnHits, pawnProbes;

// Allocates the pawn hash with 2^bits entries (zero-filled).
void AllocatePawnHash(int bits);
