// Counting the leaf positions of the move tree, to check move generation.
#pragma once

#include <cstdint>

#include "board/position.h"

// The leaves depth plies below p: pseudo-legal moves, castling tested, each
// kept when the mover's king is not attacked after it is made.
uint64_t Perft(Position* p, int depth);
