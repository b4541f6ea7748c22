// Opening the files the engine reads: PGN, EPD, ECO and preference files and
// the configuration file. Only regular files are read, since a pipe or a
// device may never end; and never the engine's own output files, which grow
// or are emptied while they would be read.
#pragma once

#include <cstdio>

// The file the test command writes its unsolved positions to.
constexpr const char* UnsolvedFile = "nsolved.epd";

// The file opened for reading, or null: when it cannot be opened (nothing
// is printed; callers say so in their own words) or when it is refused (the
// reason is printed first). Opening never blocks, even on a pipe.
FILE* OpenInputFile(const char* path);
