// Counting the leaf positions of the move tree, to check move generation.
#pragma once

#include <cstdint>
#include <functional>

#include "board/position.h"

// The leaves depth plies below p: pseudo-legal moves, castling tested, each
// kept when the mover's king is not attacked after it is made.
uint64_t Perft(Position* p, int depth);

// The legal moves of p into moves (in generation order) and the leaves
// depth - 1 plies below each into leaves (1 each at depth 1); the number
// of moves. The division of a count that tells which move's subtree is off.
int PerftByMove(Position* p, int depth, int* moves, uint64_t* leaves);

// A way to end a long count early: ask is called now and then (between the
// subtrees of a few plies), and once it answers true, stopped is set and the
// count ends with what it has counted by then.
struct PerftStop {
    std::function<bool()> ask;
    bool stopped = false;
};
uint64_t Perft(Position* p, int depth, PerftStop& stop);
