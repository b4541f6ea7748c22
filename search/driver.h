// The one entry point through which the front end asks for a move.
#pragma once

#include "board/position.h"

// The move to play in p (a copy the caller owns), 0 without a legal move.
int Think(Position* p);
void StartHelpers(const Position* p);
// Stops and joins the helper threads, if any run.
void StopHelpers();
