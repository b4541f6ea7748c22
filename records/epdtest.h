// EPD test suites and game annotation.
#pragma once

// Searches every position of an EPD file under the current time control,
// scores the answers and copies the unsolved lines to nsolved.epd.
void RunTestSuite(const char* fileName);

// Replays every game of a PGN file, searching before the moves of the sides
// in sides (White, Black, or both when sides is 2), and writes the games
// with Kiv's scores and better lines to outName (null: the file's
// AnnotationFileName).
void AnnotateGames(const char* fileName, int sides, const char* outName);
