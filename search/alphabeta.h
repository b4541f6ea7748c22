// The full-width alpha-beta search.
#pragma once

#include "search/searchdata.h"

// Node types, which steer null move and the types of the children.
constexpr int PvNode = 0;
constexpr int AllNode = 1;
constexpr int CutNode = 2;
constexpr int VerifyNode = 3;

// Fail-soft score (side to move's view) of the position at depth (sixteenths
// of a ply, >= 0). With exclusive set, a position another thread searches at
// the same depth answers BusyScore at once.
int Search(SearchData* sd, int alpha, int beta, int depth, int nodeType, bool exclusive);
// The extension (sixteenths) of a node whose side to move is in check:
// 12 with a single reply, 4 for other double or discovered checks, else 0.
int CheckExtension(SearchData* sd);
// Whether two captured pieces (signed codes) are of one class: pawns,
// minor pieces, rooks or queens.
bool SameClassCapture(int previousTaken, int taken);
// The material a move can gain at once.
int FutilityGain(const Position* p, int move);
// Adds to the move's history if it raised alpha, and stores the result.
void StoreResult(SearchData* sd, int depth, int move, int score, int alpha, int beta, bool threat);
