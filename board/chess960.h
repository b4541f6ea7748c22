// The 960 start positions of Chess960 in their standard numbering.
#pragma once

#include <string>

constexpr int Chess960Positions = 960;
// The standard start's number.
constexpr int Chess960StandardStart = 518;

// White's back rank of start position number (0..959) as piece letters from
// the a-file: 0 is BBQNNRKR, 518 RNBQKBNR, 959 RKRNNQBB. The number gives
// the light-squared bishop's file, the dark-squared bishop's, the queen's
// square among the squares left, the knights' pair among those left, and
// rook, king, rook fill the last three.
std::string Chess960BackRank(int number);
// The FEN of start position number, its castling rights as rook files.
std::string Chess960StartFen(int number);
