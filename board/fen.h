// The strict reading of a FEN a program sends: the set-up of position.h
// makes the best of any text, a protocol needs to know that a text is wrong.
#pragma once

// Null when text is a complete FEN (placement, side to move, castling and
// en-passant fields, optionally the two move counters) of a position that
// can be played from: one king a side, no pawn on a back rank, piece counts a
// game can reach, castling rights whose king and rook stand at home, an
// en-passant square behind a pawn that has just moved two squares, the
// side not to move not in check. Otherwise what is wrong, in a few words.
const char* FenError(const char* text);
