// Play at a set strength: the engine's searches for a move to play ask the
// search what the level allows and choose the move among its lines. Off,
// the search runs as it always does.
//
//   strengthSetting = {true, 1500, 7};   // UCI_LimitStrength, UCI_Elo, seed
//   int move = ThinkAtStrength(copy);     // in place of Think(copy)
#pragma once

#include <cstdint>

#include "board/position.h"
#include "strength/level.h"

struct StrengthSetting {
    bool limited = false;
    int elo = DefaultElo;  // within [MinElo, MaxElo]
    // The choices are a function of this seed and the position; 0: a seed
    // of its own for each run of the engine.
    uint32_t seed = 0;
};
// Changed only while no search runs.
extern StrengthSetting strengthSetting;

// The move to play in p (a copy the caller owns), as Think finds it: at
// full strength, and in searches that play no move (analysis, the search
// for a move to ponder on), Think's own move; at a set strength, a move
// chosen among the lines of a search that runs on one thread within the
// level's budget and answers after the level's share of its time. The
// lines and scores reported are the search's own; ponderMove becomes the
// reply in the chosen line.
int ThinkAtStrength(Position* p);
