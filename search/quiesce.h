// The capture search below the horizon of the full-width search.
#pragma once

#include "search/searchdata.h"

// Fail-soft score (side to move's view) of the captures and queen
// promotions that do not lose material, with a stand-pat score.
int Quiesce(SearchData* sd, int alpha, int beta);
// The static score of the thread's position from the side to move's point
// of view, with the thread's evaluation.
int StaticScore(SearchData* sd);
