// The evaluation driver: static scores, the game-phase set-up of a search
// and the evaluation cache.
#pragma once

#include "board/position.h"
#include "search/control.h"

// Revision identification of the evaluation, shown in the banner.
extern const char ScoreVersion[];

// Running bound on the positional part of scores; the search reads it.
extern Shared<int> positionalMargin;
// Evaluation-cache statistics of the current search.
extern Shared<int> evalHits, evalProbes;

// Static value from White's point of view, a multiple of 16.
int Evaluate(const Position* p);
// Prepares the evaluation for a search of p and empties both caches; runs
// before the search threads start.
void GamePhase(const Position* p);
// Allocates the evaluation cache with 2^bits entries (zero-filled).
void AllocateEvalCache(int bits);
