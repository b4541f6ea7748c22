// Endgame recognizers: exact or bounding scores for special material.
#pragma once

#include <cstdint>

#include "board/position.h"

// Result codes of Recognize and the recognizers.
constexpr int RecognizedExact = 0;
constexpr int RecognizedLower = 1;
constexpr int RecognizedUpper = 2;
constexpr int NotRecognized = 4;

// A recognizer writes a score from the side to move's point of view and
// returns one of the codes above (NotRecognized leaves the score alone).
using Recognizer = int (*)(const Position* p, int* score);

// Indexed by 32 * (both signatures non-zero) + (white signature | black
// signature), where a signature is a side's PieceTypes.
extern Recognizer RecognizerTable[64];
// Per White signature, bit b enables the table entry for Black signature b.
extern uint32_t RecognizerMask[32];

// Fills both tables; called once at start-up.
void InitRecognizers();
// Score from the side to move's point of view when a recognizer applies.
int Recognize(const Position* p, int* score);

int RecognizeKK(const Position* p, int* score);
int RecognizeKNK(const Position* p, int* score);
int RecognizeKBBK(const Position* p, int* score);
int RecognizeKBNK(const Position* p, int* score);
int RecognizeWrongBishop(const Position* p, int* score);
int RecognizeKNKP(const Position* p, int* score);
