// xboard's exclude and include: the root moves the interface has taken out
// of the engine's searches of the game position. The set belongs to the
// position it was given in; a new position (a move, undo, a new game, a set
// board) starts again from every legal move.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "search/request.h"

struct Engine;

// The position the set was given in, and the moves taken out there.
struct Exclusions {
    uint64_t key = 0;
    int ply = -1;
    int moves[MaxMoves];
    int count = 0;
};

// "exclude MOVE|all" and "include MOVE|all" (rows of the xboard command table).
void HandleExclude(Engine& engine, char* argument);
void HandleInclude(Engine& engine, char* argument);
// The game position changed in a way its key may not show (undo, then the
// same move again): the set is forgotten.
void ForgetExclusions(Engine& engine);
// Leaves the excluded moves out of request, a search of the engine's game;
// with every move excluded an analysis has none to search, while the
// engine's own move (analysis false) then searches them all.
void LimitRootMoves(Engine& engine, SearchRequest& request, bool analysis);
