/*
 * Computes at compile time, per direction and square, the ray to the board's edge.
 */
#include "board/attacks.h"

namespace {

// File step, then rank step. Rows 0 to 3 raise the square number (by 8, 1, 9, 7), and RayUpTo's
// test direction < 4 relies on that.
constexpr int DirectionStep[8][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}, {1, -1}};

constexpr std::array<SquareSets, 8> BuildDirectionRays() {
    std::array<SquareSets, 8> rays{};
    for (int d = 0; d < 8; d++)
        for (int s = 0; s < 64; s++)
            for (int f = FileOf(s) + DirectionStep[d][0], r = RankOf(s) + DirectionStep[d][1];
                 f >= 0 && f < 8 && r >= 0 && r < 8; f += DirectionStep[d][0], r += DirectionStep[d][1])
                rays[d][s] |= SquareBit(r * 8 + f);
    return rays;
}

}  // namespace

constexpr std::array<SquareSets, 8> DirectionRays = BuildDirectionRays();
