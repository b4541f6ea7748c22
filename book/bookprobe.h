// Choosing and listing book moves.
#pragma once

#include "board/position.h"

// A legal book move for the side to move, or 0.
int ChooseBookMove(Position* p);
