// Helpers for the Syzygy tests: the tables the repository ships.
#pragma once

#include <string>

// data/syzygy: the tables of up to four men, win/draw/loss and DTZ.
inline std::string ShippedSyzygyDirectory() {
    // Appended rather than added to the literal: GCC 12 takes the latter for
    // a write past a buffer's end when it inlines it across files.
    std::string directory = KIV_SOURCE_DIR;
    directory += "/data/syzygy";
    return directory;
}
