// The choice of the move to play among the search's best lines, and the
// random draws it makes: a function of a seed and the position, so that a
// fixed seed gives the same choice in the same position every time.
#pragma once

#include <cstdint>

#include "strength/level.h"

struct CandidateLine {
    int move;
    int score;  // for the side to move, as the search found it
};

// The index of the line to play among count lines (at least one; the best
// score need not come first), for a draw in [0, 1): a line is chosen with a
// weight exp(-loss / spread), where loss is how much worse its score is
// than the best; a line that loses more than maxLoss, or any line when the
// spread is 0, has weight 0 unless it is the best. Of equal best lines the
// first is the best.
int ChooseLine(const CandidateLine* lines, int count, const StrengthLevel& level, double draw);

// What a draw is for: each purpose draws its own number in a position.
enum DrawPurpose : uint64_t { DrawLine = 1, DrawThinkTime = 2 };

// A number in [0, 1) that depends only on the seed, the position key and
// the purpose.
double StrengthDraw(uint64_t seed, uint64_t positionKey, DrawPurpose purpose);
