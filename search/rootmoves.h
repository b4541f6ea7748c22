// The root moves a search chooses from: every legal move, or those its
// request allows (UCI's "go searchmoves", xboard's exclude and include).
#pragma once

#include "board/position.h"
#include "search/request.h"

// The legal moves of p that request lets the search choose from, in
// generation order.
int GenRootMoves(Position* p, const SearchRequest& request, int* list);
// The number of lines a search of request finds among count root moves.
int SearchLines(const SearchRequest& request, int count);
