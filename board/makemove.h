// Making and taking back moves with every field of the position kept exact.
#pragma once

#include "board/position.h"

// Plays a pseudo-legal move of the side to move; legality is the caller's.
void MakeMove(Position* p, int move);
// Takes back the last move made, which must be 'move'.
void UnmakeMove(Position* p, int move);
void MakeNullMove(Position* p);
void UnmakeNullMove(Position* p);
