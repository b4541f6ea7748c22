// Seeded random legal games for tests that need many varied positions.
#pragma once

#include <cstdint>
#include <random>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"

// Plays up to maxPlies random legal moves from fen, calling visit(p, move)
// after each move is made; stops early at mate or stalemate. The position
// passed to visit may be examined (and moves made and unmade on it) but
// must be left as it was.
template <typename Visit>
void RandomGame(uint64_t seed, int maxPlies, Visit visit,
                const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -") {
    std::mt19937_64 random(seed);
    Position* p = NewPosition(fen);
    for (int ply = 0; ply < maxPlies && HistoryHasRoom(p); ply++) {
        int moves[MaxMoves];
        int count = GenLegal(p, moves);
        if (!count) break;
        int move = moves[random() % count];
        MakeMove(p, move);
        visit(p, move);
    }
    FreePosition(p);
}
