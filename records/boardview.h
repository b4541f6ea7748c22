// The board display of the commands that show a position (show, edit, the
// test suites and annotation): the diagram with the mate threats of both
// sides beside it.
#pragma once

#include "board/position.h"

// Prints p's diagram (ShowBoard) with "MateThreat: W B" beside the first
// rank, the mate-threat test's answer for White and for Black.
void ShowBoardWithThreats(const Position* p);
