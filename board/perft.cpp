#include "board/perft.h"

#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// Subtrees this shallow are counted without asking to stop: they take a
// small part of a second.
constexpr int UncheckedDepth = 4;

// The sum of count over the positions the legal moves of p lead to.
template <typename Count>
uint64_t SumOverMoves(Position* p, Count count) {
    int moves[MaxMoves];
    int n = GenPseudoLegal(moves, p);
    uint64_t leaves = 0;
    int side = p->ToMove;
    for (int i = 0; i < n; i++) {
        int move = moves[i];
        if ((move & MoveCastleAny) && !CastleLegal(p, move)) continue;
        MakeMove(p, move);
        if (!InCheck(p, side)) leaves += count(p);
        UnmakeMove(p, move);
    }
    return leaves;
}

}  // namespace

uint64_t Perft(Position* p, int depth) {
    if (depth <= 0) return 1;
    return SumOverMoves(p, [depth](Position* next) { return Perft(next, depth - 1); });
}

int PerftByMove(Position* p, int depth, int* moves, uint64_t* leaves) {
    int count = GenLegal(p, moves);
    for (int i = 0; i < count; i++) {
        MakeMove(p, moves[i]);
        leaves[i] = Perft(p, depth - 1);
        UnmakeMove(p, moves[i]);
    }
    return count;
}

uint64_t Perft(Position* p, int depth, PerftStop& stop) {
    if (depth <= UncheckedDepth) return Perft(p, depth);
    return SumOverMoves(p, [depth, &stop](Position* next) -> uint64_t {
        if (!stop.stopped) stop.stopped = stop.ask();
        return stop.stopped ? 0 : Perft(next, depth - 1, stop);
    });
}
