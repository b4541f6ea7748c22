// SAN and coordinate move text, both ways. The printers return static
// (per-thread) buffers that their next call overwrites.
#pragma once

#include "board/position.h"

const char* MoveToSAN(Position* p, int move);
const char* MoveToText(int move);
// The move of p named by a SAN text, 0 if none.
int ParseSAN(const char* text, Position* p);
// The move of p named by a coordinate or castling text, 0 if none.
int ParseCoordinates(Position* p, const char* text);
// Makes the move, tests the mover's king, takes it back: true if not attacked.
bool LegalAfterMake(Position* p, int move);
