// Endgame tablebase probing during the search.
#pragma once

#include <mutex>

#include "board/position.h"
#include "base/shared.h"

extern int tbMaxMen;  // largest man count of the tables found, 0 for none
// Serialises every call into the tablebase access kit.
extern std::mutex tbLock;

// Registers the tables of the directories in paths (separated by , or ;)
// and announces their man count; silent when there are none.
void TbInitialize(const char* paths);
// The probes of one search (or of any caller that counts them): those that
// passed the piece-count test, and those that found a value. The search
// threads add to them without a lock.
struct TableCounts {
    Shared<long long> hits, probes;
};

// 1 with *score (side to move's view, search mate scale) when a table
// knows the position, else 0 with *score untouched; counted in counts.
int TbProbe(const Position* p, int* score, int ply, TableCounts& counts);
