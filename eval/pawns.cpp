#include "eval/pawns.h"

Shared<int> pawnHits, pawnProbes;

void AllocatePawnHash(int) {}
