// Opening classification: ECO codes and names stored under the key of the
// position their moves reach, so that any move order finds them.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "database/keyvaluedb.h"

// The lookup handle of Eco.db, opened on first use.
extern LazyDatabase ecoDb;

constexpr int EcoTextSize = 128;

// Builds Eco.db from a text of line pairs: "ECO <code> <name>", then the
// moves in SAN with blanks between all words. The old Eco.db stays as it
// was unless the build completes.
void BuildEcoDatabase(const char* file);
// The classification stored for a position key (a static buffer overwritten
// by the next lookup), or null.
const char* EcoLookup(uint64_t key);
// Fills buffer (EcoTextSize characters) with the classification of the
// deepest classified position of p's game; false, buffer untouched, if none
// (always in a Chess960 game).
bool GameEcoCode(const Position* p, char* buffer);
