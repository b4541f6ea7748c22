// The root moves a search chooses from: every legal move, or those of a
// list the front end set (UCI's "go searchmoves", xboard's exclude and
// include), and how many best lines it finds among them (MultiPV).
#pragma once

#include "board/position.h"

// Limits the searches that follow to the moves of the list that are legal
// at their root (an empty list leaves none); AllowAllRootMoves lifts the
// limit. Not while a search runs.
void SetRootMoves(const int* moves, int count);
void AllowAllRootMoves();
// The legal moves of p a search may choose from, in generation order.
int GenRootMoves(Position* p, int* list);

// The most lines one search finds: one for every root move there can be.
constexpr int MaxSearchLines = 256;
// How many lines the searches that follow find, each its own root move with
// its score and principal variation, best first: line 1 is the usual search,
// line k the best move once lines 1 .. k - 1 are left out. Clamped to
// [1, MaxSearchLines]; a search finds no more lines than it has root moves.
void SetSearchLines(int lines);
int SearchLines();
