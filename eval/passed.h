// Passed-pawn terms; they depend on the pieces and the side to move, so
// they are computed on every evaluation and never cached.
#pragma once

#include "board/position.h"
#include "eval/pawns.h"

// Value of the passers in info from White's point of view; mB and mW are
// the material indices of Black and White.
int PassedPawns(const Position* p, int mB, int mW, const PawnInfo* info);
