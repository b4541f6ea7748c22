#include "eval/score.h"

const char ScoreVersion[] = "score.cpp 0.8.7b";

Shared<int> positionalMargin{2000};
Shared<int> evalHits, evalProbes;

// Material alone until the full evaluation lands.
int Evaluate(const Position* p) { return (p->Material[White] - p->Material[Black]) & ~15; }
void GamePhase(const Position*) { positionalMargin = 2000; }
void AllocateEvalCache(int) {}
