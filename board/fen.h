// The strict reading of a FEN a program sends (the set-up of position.h
// makes the best of any text, a protocol needs to know that a text is
// wrong), and the FEN of a position.
#pragma once

#include <string>

#include "board/position.h"

// Null when text is a complete FEN (placement, side to move, castling and
// en-passant fields, optionally the two move counters) of a position that
// can be played from: one king a side, no pawn on a back rank, piece counts a
// game can reach, castling rights whose king and rook stand where the
// variant wants them (standard chess: KQkq, or HAha, with king and rooks at
// home; Chess960: X-FEN or Shredder-FEN letters naming a rook of the king's
// back rank, one right a wing), an en-passant square behind a pawn that has
// just moved two squares, the side not to move not in check. Otherwise what
// is wrong, in a few words.
const char* FenError(const char* text, bool chess960 = false);

// The half-move clock of a FEN (its fifth field), at most 100; 0 if none.
int FenHalfMoveClock(const char* fen);

// The FEN of p: Shredder-FEN castling letters in Chess960, the half-move
// clock of the current stretch, and the move number counted from 1 at the
// set-up position.
std::string PositionFen(const Position* p);
