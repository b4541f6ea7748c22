// Endgame recognizers: exact or bounding scores for special material.
#pragma once

#include "board/position.h"

// Result codes of Recognize and the recognizers.
constexpr int RecognizedExact = 0;
constexpr int RecognizedLower = 1;
constexpr int RecognizedUpper = 2;
constexpr int NotRecognized = 4;

void InitRecognizers();
// Score from the side to move's point of view when a recognizer applies.
int Recognize(const Position* p, int* score);
