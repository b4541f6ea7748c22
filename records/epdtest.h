// EPD test suites and game annotation.
#pragma once

#include "search/request.h"

// Searches every position of an EPD file as the engine's own move under
// request (its time control, limits and threads), scores the answers and
// copies the unsolved lines to nsolved.epd.
void RunTestSuite(const char* fileName, const SearchRequest& request);

// Replays every game of a PGN file, searching before the moves of the sides
// in sides (White, Black, or both when sides is 2) as the engine's own move
// under request, and writes the games with Kiv's scores and better lines to
// outName (null: the file's AnnotationFileName).
void AnnotateGames(const char* fileName, int sides, const char* outName, const SearchRequest& request);
