#include "search/matethreat.h"

// Placeholder until the pattern test lands with the evaluation work.
int MateThreat(const Position*, int) { return 0; }
