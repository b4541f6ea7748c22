// Play at a set strength: the engine's searches for a move to play ask the
// search what the level allows and choose the move among its lines. Off,
// the search runs as it always does.
//
//   StrengthSetting setting = {true, 1500, 7};              // UCI_LimitStrength, UCI_Elo, seed
//   SearchResult r = ThinkAtStrength(p, request, setting);  // in place of Think(p, request)
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/request.h"
#include "strength/level.h"

struct StrengthSetting {
    bool limited = false;
    int elo = DefaultElo;  // within [MinElo, MaxElo]
    // The choices are a function of this seed and the position; 0: a seed
    // of its own for each run of the engine.
    uint32_t seed = 0;
};
// The search of p that request asks for, as Think does it: at full
// strength, and in searches that play no move (analysis, the search for a
// move to ponder on), Think's own result; at a set strength, the best move
// is one chosen among the lines of a search that runs on one thread within
// the level's budget and answers after the level's share of its time. The
// lines and scores are the search's own; the ponder move is the reply in
// the chosen line.
SearchResult ThinkAtStrength(const Position* p, const SearchRequest& request, const StrengthSetting& setting);
