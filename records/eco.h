// Opening classification: ECO codes and names stored under the key of the
// position their moves reach, so that any move order finds them.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "database/keyvaluedb.h"

constexpr int EcoTextSize = 128;

// Builds eco's file from a text of line pairs: "ECO <code> <name>", then
// the moves in SAN with blanks between all words. The old file stays as it
// was unless the build completes; eco reads the new one next.
void BuildEcoDatabase(LazyDatabase& eco, const char* file);
// The classification eco holds for a position key (a static buffer
// overwritten by the next lookup), or null.
const char* EcoLookup(LazyDatabase& eco, uint64_t key);
// Fills buffer (EcoTextSize characters) with the classification of the
// deepest classified position of p's game; false, buffer untouched, if none
// (always in a Chess960 game).
bool GameEcoCode(LazyDatabase& eco, const Position* p, char* buffer);
