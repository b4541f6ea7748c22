// Static exchange evaluation of the captures on one square.
#pragma once

#include "board/position.h"

// The material result (pawn = 100) of the move and the best sequence of
// recaptures on its square, from the mover's point of view.
int StaticExchange(int move, const Position* p);
