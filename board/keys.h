// Fixed-seed random generator and the Zobrist key tables. The key tables are
// a file format: books and ECO databases store keys made from them.
#pragma once

#include <cstdint>

extern uint64_t PieceKey[2][8][64];
extern uint64_t EnPassantKey[64];
extern uint64_t CastleKey[16];
extern uint64_t SideKey;
// 2^-64: a draw of Random64 times it is a number in [0, 1).
constexpr double RandomScale = 1.0 / 18446744073709551616.0;

void SeedRandom(uint64_t seed);
uint64_t Random64();
// Seeds with 0 and draws all key tables; identical in every run.
void InitHashKeys();
