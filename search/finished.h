// The deepest iteration that a search thread has finished, with the moves
// and scores of its lines. The threads of one search work on the same
// iterations; the first to finish one ends it for the others, which take
// its lines and go on with the next, rather than finish the iteration
// again on their own.
#pragma once

#include "search/rootmoves.h"

struct FinishedIteration {
    int iteration;
    int moves[MaxSearchLines];   // the lines' root moves, best first
    int scores[MaxSearchLines];
    bool smooth;                 // the best line's move and score held throughout
};

// No iteration finished: at the end of every search, once its helpers have
// stopped, so that the next search, and a node searched outside one, starts
// without one.
void ForgetFinishedIterations();
// The deepest iteration finished in this search; 0 for none.
int FinishedIterations();
// Offers a finished iteration; kept when it is deeper than the one held.
void OfferFinishedIteration(const FinishedIteration& finished);
// The deepest finished iteration.
void ReadFinishedIteration(FinishedIteration* finished);
