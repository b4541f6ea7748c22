// Text forms of moves in the engine's thinking output.
#pragma once

#include "board/position.h"

// The move in SAN with its move number: "12. Nf3" or "12. .. Nf6".
const char* NumberedMove(Position* p, int move);
