// The board-setup dialogue of the edit command, shared by the console and
// the xboard front end.
#pragma once

#include "board/position.h"

struct Engine;

// Empties p's board and reads setup lines from the engine's input up to a "."
// line or the end of input: a piece letter and a square ("Pa4") puts a piece
// of the current colour there, "c" switches the colour (White first), other
// lines are ignored. With xboardRules, "#" empties the board again and "x"
// with a square ("xa4") empties that square, as xboard's edit protocol has
// it. Then castling rights come from the placement (king and rook at home;
// in Chess960 a king on its back rank and the outermost rook of each wing),
// there is no en-passant square, and the history starts afresh; the side to
// move stays.
void EditPosition(Engine& engine, Position* p, bool xboardRules);
