// SAN and coordinate move text, both ways. The printers return static
// (per-thread) buffers that their next call overwrites.
#pragma once

#include "board/position.h"

const char* MoveToSAN(Position* p, int move);
const char* MoveToText(int move);
// The move of p named by a SAN text, 0 if none.
int ParseSAN(const char* text, Position* p);
// The move of p named by a coordinate or castling text, 0 if none. Castling
// may be written as O-O, as the king's move (e1g1) unless a plain move has
// the same squares, or as the king taking its own rook (e1h1).
int ParseCoordinates(Position* p, const char* text);
// Coordinate text with castling written as the king taking its own rook
// (e1h1), as Chess960 interfaces want it; any other move as MoveToText.
// Any position of the game will do for p: its rook squares never change.
const char* MoveToChess960Text(const Position* p, int move);
// The square of the rook that a castling word of p's game moves.
int CastlingRook(const Position* p, int move);
// Makes the move, tests the mover's king, takes it back: true if not attacked.
bool LegalAfterMake(Position* p, int move);
// Whether move, from a table, a line or another position, is a legal move in
// p (0, no move, is none); p is left as it was.
bool IsLegal(Position* p, int move);
