// Material indices and the weights that fade terms between middlegame and
// endgame.
#pragma once

#include <algorithm>

#include "board/position.h"

// Non-pawn material of a side in whole pawns, capped at 31 (all pieces: 36).
inline int MaterialIndex(const Position* p, int side) {
    return std::min(31, p->NonPawnMaterial[side] / 1000);
}

// Indexed by the material index of the side that does not earn the term;
// the two always add up to 16.
constexpr int MidgameWeight[32] = {0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  2,
                                   4, 6, 8, 10, 12, 14, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr struct EndgameWeightTable {
    int v[32];
    constexpr EndgameWeightTable() : v() {
        for (int i = 0; i < 32; i++) v[i] = 16 - MidgameWeight[i];
    }
} EndgameWeights{};
inline constexpr const int (&EndgameWeight)[32] = EndgameWeights.v;
static_assert(MidgameWeight[13] == 0 && MidgameWeight[14] == 1 && MidgameWeight[22] == 15 &&
              MidgameWeight[23] == 16 && EndgameWeight[13] == 16 && EndgameWeight[16] == 12);
