/*
 * Pins down the board's lookup tables and bit helpers by comparing them with sets of squares
 * spelled out by hand. Sq turns a square name into its number and Set gathers names into a
 * bitboard through SetMask, so expectations built with Set rest on that mask. The layout test
 * therefore checks both ends of SetMask against plain shifts.
 */
#include <gtest/gtest.h>

#include "board/tables.h"

namespace {

constexpr int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

BitBoard Set(std::initializer_list<const char*> names) {
    BitBoard b = 0;
    for (const char* n : names) b |= SetMask[Sq(n)];
    return b;
}

TEST(CoreTypes, FindSquareVisitsRanksInItsFixedOrder) {
    EXPECT_EQ(FindSquare(~BitBoard(0)), 32);  // a5
    // Rank order outweighs the square number: rank 8 is visited before rank 1, so h8 is found
    // ahead of a1, and below a4 ahead of b3.
    EXPECT_EQ(FindSquare(Set({"a1", "h8"})), 63);
    EXPECT_EQ(FindSquare(Set({"b3", "a4"})), 24);
    EXPECT_EQ(FindSquare(Set({"h5", "a6"})), 39);
    // An empty board also answers 0, the number of a1, so a caller has to test for empty first.
    EXPECT_EQ(FindSquare(0), 0);

    // A full board is visited a5..h5, a6..h6, a4..h4, a3..h3, a7..h7, a8..h8, a2..h2, a1..h1.
    const int rankOrder[8] = {4, 5, 3, 2, 6, 7, 1, 0};
    BitBoard b = ~BitBoard(0);
    for (int rank : rankOrder)
        for (int file = 0; file < 8; file++) {
            int sq = FindSquare(b);
            ASSERT_EQ(sq, rank * 8 + file);
            b &= ClearMask[sq];
        }
    EXPECT_EQ(b, 0u);
}

TEST(CoreTypes, BitLayoutCountAndShifts) {
    EXPECT_EQ(SetMask[0], BitBoard(1) << 63);
    EXPECT_EQ(SetMask[63], BitBoard(1));
    EXPECT_EQ(ClearMask[5], ~SetMask[5]);
    EXPECT_EQ(CountBits(0), 0);
    EXPECT_EQ(CountBits(~BitBoard(0)), 64);
    // Square 0 is the top bit, so one rank up is eight bits down: a1 lands on a2, while h8 falls
    // off the end instead of wrapping round.
    EXPECT_EQ(ShiftUp(Set({"h8", "a1"})), Set({"a2"}));
    EXPECT_EQ(ShiftDown(Set({"h8", "a1"})), Set({"h7"}));
    EXPECT_EQ(FirstOneInByte[1], 7);
    EXPECT_EQ(FirstOneInByte[3], 6);
    EXPECT_EQ(FirstOneInByte[128], 0);
    EXPECT_EQ(FirstOneInByte[0], 0);
}

TEST(CoreTypes, MoveWordLayout) {
    // The from-square takes the low six bits, the to-square the next six, and the flags lie above:
    // 12 + (28 << 6) is 0x70C, and the double push adds 0x10000.
    EXPECT_EQ(MakeMoveWord(Sq("e2"), Sq("e4"), MoveDoublePush), 0x1070C);
    EXPECT_EQ(MakeMoveWord(Sq("e7"), Sq("d8"), MoveCapture | MovePromoKnight), 0x102EF4);
    EXPECT_EQ(CastleShortWord[White], MakeMoveWord(Sq("e1"), Sq("g1"), MoveCastleShort));
    EXPECT_EQ(CastleLongWord[Black], MakeMoveWord(Sq("e8"), Sq("c8"), MoveCastleLong));
    EXPECT_EQ(PromoType(MovePromoQueen), Queen);
    EXPECT_EQ(PromoType(MovePromoKnight), Knight);
    EXPECT_EQ(PromoType(MoveCapture), 0);
}

TEST(Tables, LineTables) {
    EXPECT_EQ(InBetween[Sq("a1")][Sq("h8")], Set({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(InBetween[Sq("e1")][Sq("e2")], 0u);
    EXPECT_EQ(InBetween[Sq("e1")][Sq("f3")], 0u);
    EXPECT_EQ(InBetween[Sq("a1")][Sq("a8")], Set({"a2", "a3", "a4", "a5", "a6", "a7"}));
    EXPECT_EQ(RayBeyond[Sq("e1")][Sq("e4")], Set({"e5", "e6", "e7", "e8"}));
    EXPECT_EQ(RayBeyond[Sq("e4")][Sq("e1")], 0u);
    EXPECT_EQ(RayBeyond[Sq("a1")][Sq("h8")], 0u);
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) ASSERT_EQ(InBetween[a][b], InBetween[b][a]);
}

TEST(Tables, AttackSetsAndSmallTables) {
    EXPECT_EQ(WhitePawnAttacks[Sq("h8")], 0u);
    EXPECT_EQ(BlackPawnAttacks[Sq("a1")], 0u);
    EXPECT_EQ(WhitePawnAttacks[Sq("a1")], Set({"b2"}));
    EXPECT_EQ(KnightAttacks[Sq("g1")], Set({"e2", "f3", "h3"}));
    EXPECT_EQ(CountBits(QueenRays[Sq("d4")]), 27);
    // The table works in both directions between the square passed over and the pawn's own square;
    // a square on another rank, such as e2, gives 0.
    EXPECT_EQ(EnPassantSquare[Sq("e6")], Sq("e5"));
    EXPECT_EQ(EnPassantSquare[Sq("e3")], Sq("e4"));
    EXPECT_EQ(EnPassantSquare[Sq("e4")], Sq("e3"));
    EXPECT_EQ(EnPassantSquare[Sq("e5")], Sq("e6"));
    EXPECT_EQ(EnPassantSquare[Sq("e2")], 0);
    EXPECT_EQ(PromoRank[Sq("c8")], 1);
    EXPECT_EQ(PromoRank[Sq("c7")], 0);
}

TEST(Tables, PawnStructureMasks) {
    EXPECT_EQ(CountBits(WhitePassedMask[Sq("e4")]), 12);
    EXPECT_EQ(WhitePassedMask[Sq("e4")] & SetMask[Sq("d5")], SetMask[Sq("d5")]);
    EXPECT_EQ(AdjacentAtOrBelow[Sq("e4")], Set({"d1", "f1", "d2", "f2", "d3", "f3", "d4", "f4"}));
    EXPECT_EQ(AdjacentAtOrBelow[Sq("a2")], Set({"b1", "b2"}));
    EXPECT_EQ(RightNeighbours[Sq("e4")], Set({"f3", "f4", "f5"}));
    EXPECT_EQ(RightNeighbours[Sq("a2")], Set({"b2", "b3"}));
    for (int rank = 0; rank < 8; rank++) EXPECT_EQ(RightNeighbours[rank * 8 + 7], 0u);
    // A white pawn on e4 is four steps from e8, so files up to four away count, which is the whole
    // width. Black's is three steps from e1, which leaves out the a-file.
    EXPECT_EQ(WhitePawnSquare[Sq("e4")], RankMask[3] | RankMask[4] | RankMask[5] | RankMask[6] | RankMask[7]);
    EXPECT_EQ(BlackPawnSquare[Sq("e4")], (RankMask[0] | RankMask[1] | RankMask[2] | RankMask[3]) & ~FileMask[0]);
    EXPECT_EQ(BlackPawnSquare[Sq("a1")], Set({"a1"}));
    EXPECT_EQ(WhitePawnSquare[Sq("a1")], ~BitBoard(0));
    EXPECT_EQ(LightSquares & SetMask[Sq("b1")], SetMask[Sq("b1")]);
    EXPECT_EQ(DarkSquares & SetMask[Sq("a1")], SetMask[Sq("a1")]);
    EXPECT_EQ(CountBits(EdgeSquares), 28);
    EXPECT_EQ(FilesLeft[0], 0u);
    EXPECT_EQ(FilesRight[7], 0u);
    EXPECT_EQ(AdjacentFiles[0], FileMask[1]);
}

}  // namespace
