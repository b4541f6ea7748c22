// Making and taking back moves with every field of the position kept exact.
#pragma once

#include "board/keys.h"
#include "board/position.h"

// Plays a pseudo-legal move of the side to move; legality is the caller's.
void MakeMove(Position* p, int move);
// Takes back the last move made, which must be 'move'.
void UnmakeMove(Position* p, int move);
void MakeNullMove(Position* p);
void UnmakeNullMove(Position* p);

// The key after a move, for fetching table entries ahead of their probe:
// exact for plain moves and captures, while castling-right, en-passant and
// promotion changes are left out.
inline uint64_t KeyAfter(const Position* p, int move) {
    int from = MoveFrom(move), to = MoveTo(move);
    int s = p->ToMove, type = TypeOf(p->Board[from]);
    uint64_t key = p->HashKey ^ SideKey ^ PieceKey[s][type][from] ^ PieceKey[s][type][to];
    if (move & MoveCapture) key ^= PieceKey[s ^ 1][TypeOf(p->Board[to])][to];
    return key;
}

// The pawn key after a move, for the same use: exact for everything but
// en-passant captures, which leave out the pawn taken.
inline uint64_t PawnKeyAfter(const Position* p, int move) {
    int from = MoveFrom(move), to = MoveTo(move), s = p->ToMove;
    uint64_t key = p->PawnKey;
    if (TypeOf(p->Board[from]) == Pawn) {
        key ^= PieceKey[s][Pawn][from];
        if (!(move & MovePromoAny)) key ^= PieceKey[s][Pawn][to];
    }
    if (TypeOf(p->Board[to]) == Pawn) key ^= PieceKey[s ^ 1][Pawn][to];
    return key;
}
