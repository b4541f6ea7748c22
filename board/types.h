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

// The type of the piece of a board code (negated for Black, 0 for an empty
// square), read from a table: cheaper than abs() where moves are made and
// exchanges counted.
inline constexpr struct CodeTypeTable {
    unsigned char v[13];
    constexpr CodeTypeTable() : v() {
        for (int code = -King; code <= King; code++)
            v[code + King] = static_cast<unsigned char>(code < 0 ? -code : code);
    }
} CodeTypes{};

// Indexed from the middle of the table, so that the code needs no offset.
constexpr int TypeOf(int code) { return (CodeTypes.v + King)[code]; }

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

// The scan order of sets: the ranks in the order 5, 6, 4, 3, 7, 8, 2, 1,
// each from file a to h. Generators and evaluators visit sets in this
// order, so it decides move order.
//
// A rank is a byte of a set (rank 8 the lowest) and within it file a is the
// highest bit, so moving the bytes into scan order (two 16-bit halves as
// they are, the other two byte-swapped) makes the highest bit of the result
// the first member in scan order. The byte-swapped halves (ranks 4-3 and
// 2-1) are the low halves of the whole set byte-swapped.
constexpr BitBoard ScanOrder(BitBoard b) {
    const BitBoard swapped = __builtin_bswap64(b);
    return ((b & 0xFFFF0000u) << 32) | ((swapped & 0xFFFF0000u) << 16) | ((b & 0xFFFFu) << 16) | (swapped & 0xFFFFu);
}

// The square at each place of the scan order (place 0 first).
inline constexpr struct ScanSquareTable {
    signed char v[64];
    constexpr ScanSquareTable() : v() {
        for (int sq = 0; sq < 64; sq++) v[__builtin_clzll(ScanOrder(SquareBit(sq)))] = static_cast<signed char>(sq);
    }
} ScanSquares{};

// The first member of a set in scan order; 0 for the empty set. A set of
// one member needs no reordering: its bit gives its square at once.
inline int FindSquare(BitBoard b) {
    if (b & (b - 1)) return ScanSquares.v[__builtin_clzll(ScanOrder(b))];
    return b ? __builtin_clzll(b) : 0;
}

// Each place as its own square: the places of a set walked as it is.
inline constexpr struct PlainSquareTable {
    signed char v[64];
    constexpr PlainSquareTable() : v() {
        for (int sq = 0; sq < 64; sq++) v[sq] = static_cast<signed char>(sq);
    }
} PlainSquares{};

// Visits the members of a set in scan order, cheaper than FindSquare and
// ClearMask per member: for (SquareWalk w(b); w;) { int sq = w.Next(); ... }
// Empty and one-member sets, the common case, are walked as they are. The
// walk goes from the highest bit down; the bit at a place is SetMask of the
// place, and the square at a place comes from the table chosen at the start.
class SquareWalk {
public:
    explicit SquareWalk(BitBoard b)
        : squares(b & (b - 1) ? ScanSquares.v : PlainSquares.v), rest(b & (b - 1) ? ScanOrder(b) : b) {}
    explicit operator bool() const { return rest != 0; }
    int Next() {
        int place = __builtin_clzll(rest);
        rest ^= SetMask[place];
        return squares[place];
    }

private:
    const signed char* squares;
    BitBoard rest;
};

// Some member of a non-empty set, the cheapest to find: for walks whose
// order does not matter (for (; b; b &= b - 1) visits every member).
inline int AnySquare(BitBoard b) { return __builtin_ctzll(b) ^ 63; }

inline int CountBits(BitBoard b) { return __builtin_popcountll(b); }

// Every member moved one rank up (toward rank 8) or down; the edge rank drops out.
constexpr BitBoard ShiftUp(BitBoard b) { return b >> 8; }
constexpr BitBoard ShiftDown(BitBoard b) { return b << 8; }

// Piece type a promotion move promotes to; 0 (with a logged error) otherwise.
int PromoType(int move);
