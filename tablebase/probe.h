// Endgame tablebase probing during the search.
#pragma once

#include "board/position.h"
#include "search/control.h"

extern int tbMaxMen;  // largest man count of the tables found, 0 for none
extern Shared<int> tbHits, tbProbes;

// Registers the tables of the directories in paths (separated by , or ;).
void TbInitialize(const char* paths);
// 1 with *score (side to move's view, search mate scale) when a table
// knows the position, else 0.
int TbProbe(const Position* p, int* score, int ply);
