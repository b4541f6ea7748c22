// xboard's exclude and include: the root moves the interface has taken out
// of the engine's searches of the game position. The set belongs to the
// position it was given in; a new position (a move, undo, a new game, a set
// board) starts again from every legal move.
#pragma once

#include "search/request.h"

// "exclude MOVE|all" and "include MOVE|all" (rows of the xboard command table).
void HandleExclude(char* argument);
void HandleInclude(char* argument);
// The game position changed in a way its key may not show (undo, then the
// same move again): the set is forgotten.
void ForgetExclusions();
// Leaves the excluded moves out of request, a search of the game position;
// with every move excluded an analysis has none to search, while the
// engine's own move (analysis false) then searches them all.
void LimitRootMoves(SearchRequest& request, bool analysis);
