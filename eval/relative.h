// Side-relative geometry for the evaluation terms, which are written once
// from White's side and read for Black on the vertically mirrored board.
#pragma once

#include "board/tables.h"

// The square as seen from Side: Black reads White's tables mirrored.
template <int Side>
constexpr int Relative(int sq) {
    return Side == White ? sq : sq ^ 56;
}

// A set written from White's side, mirrored for Black. Rank i of the board
// is byte 7 - i of the word, so the mirror is a byte swap.
template <int Side>
constexpr BitBoard Relative(BitBoard b) {
    return Side == White ? b : __builtin_bswap64(b);
}

// Rank index 0..7 counted from Side's first rank.
template <int Side>
constexpr int RelativeRank(int sq) {
    return RankOf(Relative<Side>(sq));
}

// Step to the square in front of a pawn of Side.
template <int Side>
constexpr int Forward = Side == White ? 8 : -8;

// Squares of the same file ahead of sq, seen from Side.
template <int Side>
inline BitBoard FileAhead(int sq) {
    return Side == White ? FileAbove[sq] : FileBelow[sq];
}

template <int Side>
inline BitBoard FileBehind(int sq) {
    return Side == White ? FileBelow[sq] : FileAbove[sq];
}

// Adjacent files, ranks ahead of sq.
template <int Side>
inline BitBoard AdjacentAhead(int sq) {
    return Side == White ? AdjacentAbove[sq] : AdjacentBelow[sq];
}

// Adjacent files, sq's rank and those behind it.
template <int Side>
inline BitBoard AdjacentAtOrBehind(int sq) {
    return Side == White ? AdjacentAtOrBelow[sq] : AdjacentAtOrAbove[sq];
}

// No enemy pawn ahead on this or an adjacent file: a pawn of Side is passed.
template <int Side>
inline BitBoard PassedMask(int sq) {
    return Side == White ? WhitePassedMask[sq] : BlackPassedMask[sq];
}

// Rule of the square: the enemy king outside it cannot catch a pawn on sq.
template <int Side>
inline BitBoard PawnSquare(int sq) {
    return Side == White ? WhitePawnSquare[sq] : BlackPawnSquare[sq];
}

// King distance: the larger of the file and the rank difference, from a
// table (the evaluation asks for it for every piece).
inline constexpr struct DistanceTable {
    unsigned char v[64][64];
    constexpr DistanceTable() : v() {
        for (int a = 0; a < 64; a++)
            for (int b = 0; b < 64; b++) {
                int files = FileOf(a) - FileOf(b), ranks = RankOf(a) - RankOf(b);
                if (files < 0) files = -files;
                if (ranks < 0) ranks = -ranks;
                v[a][b] = static_cast<unsigned char>(files > ranks ? files : ranks);
            }
    }
} KingDistances{};

constexpr int Distance(int a, int b) { return KingDistances.v[a][b]; }

// King distance from sq to the nearest corner.
constexpr int CornerDistance(int sq) {
    int file = FileOf(sq) < 7 - FileOf(sq) ? FileOf(sq) : 7 - FileOf(sq);
    int rank = RankOf(sq) < 7 - RankOf(sq) ? RankOf(sq) : 7 - RankOf(sq);
    return file > rank ? file : rank;
}

// Builds a square table from rows written with rank 8 first, as a board
// diagram reads, into a table indexed by square (a1 = 0).
template <typename T>
constexpr std::array<T, 64> FromDiagram(const std::array<T, 64>& rows) {
    std::array<T, 64> table{};
    for (int sq = 0; sq < 64; sq++) table[sq] = rows[(7 - RankOf(sq)) * 8 + FileOf(sq)];
    return table;
}
