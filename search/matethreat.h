// Static test for a mate in one by a queen, rook, bishop or knight.
#pragma once

#include "board/position.h"

// 1 if side has a checkmate in one by one of the known patterns, else 0.
int MateThreat(const Position* p, int side);
