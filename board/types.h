// Core vocabulary: squares, pieces, sides, bit sets and the move word.
#pragma once

#include <cstdint>

using BitBoard = uint64_t;

// Piece types; Black pieces are stored negated on the board.
constexpr int Empty = 0;
constexpr int Pawn = 1;
constexpr int Knight = 2;
constexpr int Bishop = 3;
constexpr int Rook = 4;
constexpr int Queen = 5;
constexpr int King = 6;

constexpr int White = 0;
constexpr int Black = 1;

// Castling-right flags of Position::Castle.
constexpr int WhiteShort = 1;
constexpr int WhiteLong = 2;
constexpr int BlackShort = 4;
constexpr int BlackLong = 8;

// Move word fields.
constexpr int MoveFromMask = 0x3F;
constexpr int MoveCapture = 0x2000;
constexpr int MoveCastleShort = 0x4000;
constexpr int MoveCastleLong = 0x8000;
constexpr int MoveDoublePush = 0x10000;
constexpr int MovePromoQueen = 0x20000;
constexpr int MovePromoRook = 0x40000;
constexpr int MovePromoBishop = 0x80000;
constexpr int MovePromoKnight = 0x100000;
constexpr int MoveEnPassant = 0x200000;
constexpr int MoveNull = 0x400000;
constexpr int MovePromoAny = 0x1E0000;
constexpr int MoveCastleAny = MoveCastleShort | MoveCastleLong;

// The castling words per side (king from and to squares plus the flag).
constexpr int CastleShortWord[2] = {0x4184, 0x4FBC};
constexpr int CastleLongWord[2] = {0x8084, 0x8EBC};

constexpr int MoveFrom(int move) { return move & 0x3F; }
constexpr int MoveTo(int move) { return (move >> 6) & 0x3F; }
// Index 0..4095 of the from-to pair, for from-to tables.
constexpr int MoveFromTo(int move) { return move & 0xFFF; }
constexpr int MakeMoveWord(int from, int to, int flags = 0) { return from | (to << 6) | flags; }
// Captures, promotions and en-passant captures; everything else is quiet.
constexpr bool MoveIsQuiet(int move) {
    return (move & (MoveCapture | MovePromoAny | MoveEnPassant)) == 0;
}

constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }

constexpr const char PieceLetter[] = " PNBRQK";

constexpr int IsSlider[8] = {0, 0, 0, 1, 1, 1, 0, 0};

constexpr int PieceValue[8] = {0, 1000, 3500, 3500, 5500, 11000, 0, 0};

// Square s is held by bit 63 - s: a1 is the most significant bit.
constexpr BitBoard SquareBit(int sq) { return BitBoard(1) << (63 - sq); }

inline constexpr struct SquareMaskTables {
    BitBoard set[64];
    BitBoard clear[64];
    constexpr SquareMaskTables() : set(), clear() {
        for (int s = 0; s < 64; s++) {
            set[s] = SquareBit(s);
            clear[s] = ~SquareBit(s);
        }
    }
} SquareMasks{};

inline constexpr const BitBoard (&SetMask)[64] = SquareMasks.set;
inline constexpr const BitBoard (&ClearMask)[64] = SquareMasks.clear;

inline constexpr struct FirstOneTable {
    int v[256];
    constexpr FirstOneTable() : v() {
        for (int b = 1; b < 256; b++) {
            int n = 0;
            while (!(b & (0x80 >> n))) n++;
            v[b] = n;
        }
    }
} FirstOneInByteTable{};

inline constexpr const int (&FirstOneInByte)[256] = FirstOneInByteTable.v;

// One member of a non-empty set: the lowest-numbered square of the first
// non-empty rank in the order 5, 6, 4, 3, 7, 8, 2, 1. Generators and
// evaluators visit sets in this order, so it decides move order.
inline int FindSquare(BitBoard b) {
    // Ranks 5 and 6 share one test: rank 5 holds the higher bits.
    constexpr BitBoard Ranks56 = 0x00000000FFFF0000ull;
    constexpr BitBoard Rank4 = 0x000000FF00000000ull;
    constexpr BitBoard Rank3 = 0x0000FF0000000000ull;
    constexpr BitBoard Ranks78 = 0x000000000000FFFFull;
    constexpr BitBoard Rank2 = 0x00FF000000000000ull;
    if (b & Ranks56) return __builtin_clzll(b & Ranks56);
    if (b & Rank4) return __builtin_clzll(b & Rank4);
    if (b & Rank3) return __builtin_clzll(b & Rank3);
    if (b & Ranks78) return __builtin_clzll(b & Ranks78);
    if (b & Rank2) return __builtin_clzll(b & Rank2);
    return b ? __builtin_clzll(b) : 0;
}

inline int CountBits(BitBoard b) { return __builtin_popcountll(b); }

// Every member moved one rank up (toward rank 8) or down; the edge rank drops out.
constexpr BitBoard ShiftUp(BitBoard b) { return b >> 8; }
constexpr BitBoard ShiftDown(BitBoard b) { return b << 8; }

// Piece type a promotion move promotes to; 0 (with a logged error) otherwise.
int PromoType(int move);
