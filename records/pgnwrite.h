// Writing games as PGN, and the names of the autosave files.
#pragma once

#include "board/position.h"

// Writes the whole game of p to file, replacing it; p is left as it was.
void SaveGame(Position* p, const char* file);

// The first "save_%03d.pgn" name, counting from 000, that no file has;
// a static buffer overwritten by the next call.
const char* NextSaveFileName();
