#include "board/perft.h"

#include "board/makemove.h"
#include "board/movegen.h"

uint64_t Perft(Position* p, int depth) {
    if (depth <= 0) return 1;
    int moves[MaxMoves];
    int count = GenPseudoLegal(moves, p);
    uint64_t leaves = 0;
    int side = p->ToMove;
    for (int i = 0; i < count; i++) {
        int move = moves[i];
        if ((move & MoveCastleAny) && !CastleLegal(p, move)) continue;
        MakeMove(p, move);
        if (!InCheck(p, side)) leaves += Perft(p, depth - 1);
        UnmakeMove(p, move);
    }
    return leaves;
}
