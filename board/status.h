// Repetition test and game result.
#pragma once

#include "board/position.h"

// countAll false: 1 as soon as an earlier position of the reversible stretch
// repeats; true: how many do. 3 once the fifty-move count reaches 100.
int Repetitions(const Position* p, bool countAll);
// The result text if the game is over, else nullptr.
const char* GameResult(Position* p);
