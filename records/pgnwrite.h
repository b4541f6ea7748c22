// Writing games as PGN, and the names of the autosave files.
#pragma once

// The first "save_%03d.pgn" name, counting from 000, that no file has;
// a static buffer overwritten by the next call.
const char* NextSaveFileName();
