// Castling rights as a FEN writes them, and the castling rules of a
// position: the same code serves standard chess (rooks in the corners) and
// Chess960 (rooks on any file), so that the two cannot drift apart.
#pragma once

#include "board/position.h"

// What one letter of a FEN's castling field names on the board of p.
struct CastlingLetter {
    int side, wing;
    int rook;           // square of the rook the right belongs to
    const char* error;  // null, or why the letter names no right
};

// Whether c may stand in a castling field at all (KQkq and the file letters).
bool IsCastlingLetter(char c);

// Reads one letter against the board of p (Board only; nothing derived is
// needed). Standard chess: K/H and Q/A (k/h, q/a for Black) with the king
// on e1 (e8) and the rook in that corner. Chess960: the king on its back
// rank, and K/Q the outermost rook of that wing (X-FEN) or a file letter
// the rook on that file (Shredder-FEN).
CastlingLetter ReadCastlingLetter(const Position* p, char letter);

// Derives p->Castling from Castle, the king squares and the castling rook
// squares (RecomputePosition calls it). A standard position gets the corner
// rooks whatever its rook squares said.
void BuildCastlingRules(Position* p);

// Gives each side the castling rights its placement allows, as an edited
// board gets them: in standard chess a king on e1 (e8) with a rook in a
// corner, in Chess960 a king on its back rank with the outermost rook of
// each wing there. Only Castle and the rook squares change; the caller
// recomputes the position.
void GrantCastlingByPlacement(Position* p);

// The castling field as Kiv writes it, at most four letters and the
// terminating zero: KQkq in standard chess, the rook files in Chess960
// (HAha: White before Black, the short wing first), "-" for none.
void WriteCastlingField(const Position* p, char out[5]);
