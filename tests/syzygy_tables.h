// Helpers for the Syzygy tests: the tables the repository ships.
#pragma once

#include <string>

// data/syzygy: the tables of up to four men, win/draw/loss and DTZ.
inline std::string ShippedSyzygyDirectory() { return std::string(KIV_SOURCE_DIR) + "/data/syzygy"; }
