// The evaluation driver: static scores, the game-phase set-up of a search
// and the evaluation cache.
#pragma once

#include "board/position.h"
#include "base/shared.h"
#include "eval/evaluator.h"

// Revision identification of the evaluation, shown in the banner.
extern const char ScoreVersion[];

// Evaluation-cache statistics of the current search.
extern Counter evalHits, evalProbes;

// Static value from White's point of view, a multiple of 16, with e's set-up
// (e's positional margin adapts to it).
int Evaluate(const Position* p, Evaluator& e);
// Asks the processor to bring the evaluation cache slot of key and the pawn
// hash slot of pawnKey closer.
void PrefetchEvaluation(uint64_t key, uint64_t pawnKey);
// The same value computed without probing or storing either cache.
int EvaluateWithoutCaches(const Position* p, Evaluator& e);
// Sets e up for a search of p (game phase, pawn square values, a fresh
// positional margin) and empties both caches; runs before the search
// threads start.
void GamePhase(const Position* p, Evaluator* e);
// Allocates the evaluation cache with 2^bits entries (fewer when memory is
// short); returns the exponent in use.
int AllocateEvalCache(int bits);
// Gives the table back (at the end of the process).
void ReleaseEvalCache();
// Divides the evaluation cache and the pawn hash into a part for each of
// threads search threads (as many as their sizes allow; threads beyond
// share them). Runs before GamePhase empties the parts in use.
void SplitEvalCaches(int threads);
// The calling thread, search thread number thread (the master is 0),
// evaluates in its own parts of both caches from now on.
void UseEvalCacheParts(int thread);

// The last steps of an evaluation, on the raw sum s:
// four fifths of s (toward zero) in bishop endings with bishops of opposite colours;
int ScaleOppositeBishops(const Position* p, int s);
// adapts e's positional margin to the deviation |s - material balance|;
void AdaptPositionalMargin(Evaluator& e, int deviation);
// brings s to the multiple of 16 at or below s + 7 (8 -> 0, 9 -> 16, -10 -> -16).
constexpr int RoundToGrain(int s) { return (s + 7) & ~15; }
