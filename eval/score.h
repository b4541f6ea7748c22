// The evaluation driver: static scores, the game-phase set-up of a search
// and the evaluation cache.
#pragma once

#include "board/position.h"
#include "eval/evaluator.h"

// Revision identification of the evaluation, shown in the banner.
extern const char ScoreVersion[];

// Static value from White's point of view, a multiple of 16, with e's set-up
// and through e's caches (e's positional margin adapts to it).
int Evaluate(const Position* p, Evaluator& e);
// Asks the processor to bring the slots of key in e's evaluation cache and
// of pawnKey in its pawn hash closer.
void PrefetchEvaluation(const Evaluator& e, uint64_t key, uint64_t pawnKey);
// The same value computed without probing or storing either cache.
int EvaluateWithoutCaches(const Position* p, Evaluator& e);
// Sets e up for a search of p (game phase, pawn square values, a fresh
// positional margin) and empties e's caches, if it has them; runs before
// the search threads start.
void GamePhase(const Position* p, Evaluator* e);

// The last steps of an evaluation, on the raw sum s:
// four fifths of s (toward zero) in bishop endings with bishops of opposite colours;
int ScaleOppositeBishops(const Position* p, int s);
// adapts e's positional margin to the deviation |s - material balance|;
void AdaptPositionalMargin(Evaluator& e, int deviation);
// brings s to the multiple of 16 at or below s + 7 (8 -> 0, 9 -> 16, -10 -> -16).
constexpr int RoundToGrain(int s) { return (s + 7) & ~15; }
