// The position key of Polyglot opening books: a Zobrist key over Polyglot's
// own published table of 781 random numbers, so that Kiv finds positions in
// books written by other programs.
#pragma once

#include <cstdint>

#include "board/position.h"

// The Polyglot key of p. Its en-passant term counts only when a pawn of the
// side to move stands beside the pawn that has just made a double step.
uint64_t PolyglotKey(const Position* p);
