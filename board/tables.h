// Board geometry, computed at compile time and read-only everywhere.
#pragma once

#include <array>

#include "board/types.h"

using SquareSets = std::array<BitBoard, 64>;
using SquarePairSets = std::array<SquareSets, 64>;
using FileSets = std::array<BitBoard, 8>;

extern const SquareSets WhitePawnAttacks, BlackPawnAttacks, KnightAttacks, KingAttacks;
extern const SquareSets BishopRays, RookRays, QueenRays;

extern const SquarePairSets InBetween;  // strictly between two squares of a line
extern const SquarePairSets RayBeyond;  // beyond b on the ray from a through b

extern const std::array<int, 64> PromoRank;
// To square of an en-passant capture -> square of the captured pawn;
// to square of a double push -> the square passed over.
extern const std::array<int, 64> EnPassantSquare;
constexpr int CastleMask[2][2] = {{WhiteShort, WhiteLong}, {BlackShort, BlackLong}};
extern const std::array<BitBoard, 2> SeventhRank, ThirdRank;

extern const FileSets FileMask, RankMask, AdjacentFiles, FilesLeft, FilesRight;

extern const SquareSets FileAbove, FileBelow, AdjacentAbove, AdjacentBelow;
extern const SquareSets AdjacentAtOrAbove, AdjacentAtOrBelow;
extern const SquareSets WhitePassedMask, BlackPassedMask, RightNeighbours;
extern const SquareSets WhitePawnSquare, BlackPawnSquare;

extern const BitBoard LightSquares, DarkSquares, EdgeSquares, NotFileA, NotFileH;
extern const BitBoard FilesEtoH, FilesAtoD;
extern const BitBoard CornerA1, CornerH1, CornerA8, CornerH8;
extern const BitBoard MaskA2B3C2, MaskF2G3H2, MaskA7B6C7, MaskF7G6H7;
extern const BitBoard MaskF1G1, MaskG1H1H2, MaskB1C1, MaskA1B1A2;
extern const BitBoard MaskF8G8, MaskH7G8H8, MaskB8C8, MaskA7A8B8, MaskD1E1;
