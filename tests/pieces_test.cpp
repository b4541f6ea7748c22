#include <gtest/gtest.h>

#include <functional>

#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/weights.h"
#include "eval_fixtures.h"

namespace {

// One term family of a position, with the material indices and pawn
// summary the evaluation would pass.
using Term = std::function<int(const Position*, int mB, int mW, const PawnInfo*)>;

struct TermCase {
    const char* fen;
    int value;
    const char* why;
};

void ExpectTerm(const Term& term, std::initializer_list<TermCase> cases) {
    for (const TermCase& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        PawnInfo info;
        ComputePawnStructure(p.get(), Evaluator{}, &info);
        EXPECT_EQ(term(p.get(), MaterialIndex(p.get(), Black), MaterialIndex(p.get(), White), &info), c.value)
            << c.why << ": " << c.fen;
    }
}

constexpr const char* Initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(PieceTerms, CancelInTheInitialPosition) {
    PositionPtr p = MakePosition(Initial);
    PawnInfo info;
    ComputePawnStructure(p.get(), Evaluator{}, &info);
    EXPECT_EQ(KingShelter(p.get(), 31, 31, &info), 0);
    EXPECT_EQ(TrappedBishops(p.get()), 0);
    EXPECT_EQ(OpeningTerms(p.get()), 0);
    EXPECT_EQ(KingPlacement(p.get(), 31, 31, &info), 0);
    EXPECT_EQ(KingBlocksRook(p.get()), 0);
    EXPECT_EQ(KnightTerms(p.get(), 31, 31, &info), 0);
    EXPECT_EQ(BishopTerms(p.get(), 31, 31), 0);
    EXPECT_EQ(RookTerms(p.get(), 31, 31), 0);
    EXPECT_EQ(QueenTerms(p.get(), 31, 31), 0);
}

TEST(PieceTerms, KingShelter) {
    ExpectTerm(KingShelter, {
        // Both sides Q+R+B (index 20, weight 12). Black's cover: h6 instead
        // of h7 gives shelter[1] = 1, doubled for White's queen: +4*12*2.
        // White: shelter[0] = 1 (g3), fianchetto with the bishop on g2: 0.
        {"3q2k1/5pp1/4b2p/8/8/6P1/R4PBP/r2Q2K1 w - -", 96, "fianchetto bishop at home"},
        // Bishop on e3 (dark) and Black's light bishop: 1 + 2, doubled: -4*12*6.
        {"3q2k1/5pp1/4b2p/8/8/4B1P1/R4P1P/r2Q2K1 w - -", 96 - 288, "fianchetto without its bishop"},
        // Queen side: a2 b3 c2 give shelter[2] = 4 + 1 = 5, no dark bishop
        // against Black's c5 bishop: 7, doubled: 14 at weight 12 (mB 20).
        // Black's king side without White pawns: shelter[1] = 4, doubled: 8
        // at weight 4 (mW 16).
        {"r2q2k1/5ppp/8/2b5/8/1P6/P1P5/1K1Q3R w - -", 4 * (4 * 8 - 12 * 14), "queen side"},
        // White's lone queen (index 11) gives Black's weakness weight 0;
        // White's bare king side (shelter[0] = 9), doubled, at weight 12.
        {"r2q2k1/5ppp/2b5/8/8/8/8/6KQ w - -", -4 * 12 * 18, "weights"},
    });
}

TEST(PieceTerms, TrappedBishops) {
    ExpectTerm([](const Position* p, int, int, const PawnInfo*) { return TrappedBishops(p); },
               {
                   {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", -1500, "a7 behind a defended b6"},
                   {"4k3/B7/1p6/8/8/8/8/4K3 w - -", 0, "b6 undefended"},
                   {"4k3/5p1B/6p1/8/8/8/8/4K3 w - -", -1500, "h7 behind a defended g6"},
                   {"4k3/8/8/8/8/6P1/5P1b/4K3 w - -", 1500, "Black bishop h2"},
                   {"4k3/8/8/8/8/1P6/b1P5/4K3 w - -", 1500, "Black bishop a2"},
               });
}

TEST(PieceTerms, OpeningTerms) {
    ExpectTerm([](const Position* p, int, int, const PawnInfo*) { return OpeningTerms(p); },
               {
                   {"6k1/8/8/8/8/4N3/4P3/6K1 w - -", -100, "e2 pawn behind a piece"},
                   {"6k1/8/8/8/8/3n4/3P4/6K1 w - -", -100, "d2 pawn behind an enemy piece"},
                   {"4k3/4p3/4n3/8/8/8/8/6K1 w - -", 200, "Black e7 blocked, Black king on e8"},
                   {"4k3/3q4/8/8/Q7/8/8/4K3 w - -", -100 + 100 - 200 - 30, "queens out early"},
               });
}

TEST(PieceTerms, KingPlacement) {
    ExpectTerm(KingPlacement, {
        // Pawns on files e-h only: the king-side endgame table, full weight.
        {"8/8/1k4p1/8/7P/6K1/8/8 w - -", 100 + 300, "king-side table"},
        {"8/8/8/1p5k/P7/1K6/8/8 w - -", 100 + 600, "queen-side table"},
        // No pawns: the centre table. White (h1) weighed by mB 18 (8/8):
        // (-300*8 - 200*8) >> 4 = -250; Black (a8, read as a1) by mW 14
        // (15/1): (-300*15 - 100) >> 4 = floor(-287.5) = -288.
        {"k1bq1b2/8/8/8/8/8/8/2RRB2K w - -", -250 + 288, "blend and arithmetic shift"},
    });
}

TEST(PieceTerms, KingBlocksRook) {
    ExpectTerm([](const Position* p, int, int, const PawnInfo*) { return KingBlocksRook(p); },
               {
                   {"4k3/8/8/8/8/8/8/6KR w K -", -300, "g1 and h1, castling right or not"},
                   {"4k3/8/8/8/8/8/R7/2K5 w - -", -300, "c1 and a2"},
                   {"5k2/7r/8/8/8/8/8/4K3 w - -", 300, "Black f8 and h7"},
                   {"5k2/7r/8/8/8/8/8/R1K5 w - -", 0, "both"},
                   {"4k3/8/8/8/8/8/8/4K2R w K -", 0, "e1 does not block"},
               });
}

TEST(PieceTerms, Knights) {
    ExpectTerm(KnightTerms, {
        // Black bare (weight 0): square 250 plus outpost 100.
        {"4k3/8/8/4N3/8/8/8/4K3 w - -", 250 + 100, "outpost"},
        {"4k3/3p4/8/4N3/8/8/8/4K3 w - -", 250, "d7 pawn can chase it"},
        {"4k3/8/8/8/4n3/8/8/4K3 w - -", -(250 + 100), "Black knight on e4 reads e5"},
        // Weight 12 (Black Q R B): a1 is 7 from h8: ((4-7)*12*7) >> 4 = -16.
        {"qrb4k/8/8/8/8/8/8/N3K3 w - -", -160 - 16, "tropism, rounded down"},
        // c3 in front of c2 with d4 against d5: -100; d5 spoils the outpost.
        {"4k3/8/8/3p4/3P4/2N5/2P5/4K3 w - -", 130 - 100, "c3 blocks the c-pawn"},
    });
}

TEST(PieceTerms, Bishops) {
    ExpectTerm([](const Position* p, int mB, int mW, const PawnInfo*) { return BishopTerms(p, mB, mW); },
               {
                   // Pair with eight pawns 100; both shut in: 2 * (0 - 175).
                   {"4k3/8/8/8/8/8/PPPPPPPP/2B1KB2 w - -", 100 - 350, "pair, no mobility"},
                   // Weight 12: square (340*12) >> 4 = 255, 13 squares: 150,
                   // distance 4: no tropism. Black's c8 bishop: 7 squares, weight 0.
                   {"qrb4k/8/8/8/3B4/8/8/4K3 w - -", 255 + 150, "centre bishop"},
               });
}

TEST(PieceTerms, Rooks) {
    ExpectTerm([](const Position* p, int mB, int mW, const PawnInfo*) { return RookTerms(p, mB, mW); },
               {
                   // d1: 5 squares -20, open file +100, doubled +60; d4: 13 squares +60, +100.
                   {"4k3/8/8/8/3R4/8/8/3RK3 w - -", 140 + 160, "doubled on a file"},
                   // A knight between: d1 3 squares, d4 12, no doubling bonus.
                   {"4k3/8/8/8/3R4/8/3N4/3RK3 w - -", 60 + 150, "knight between"},
                   {"4k3/8/4p3/8/8/8/8/R3K3 w - -", 30 + 100, "open file"},
                   {"4k3/p7/8/8/8/8/8/R3K3 w - -", 20 + 25, "half-open file"},
                   {"4k3/p7/8/8/8/8/P7/R3K3 w - -", 30 - 70, "own pawn on the file"},
                   // White a7 at weight 12: square 150, 14 squares +70, open
                   // +100, tropism ((4-7)*12*5) >> 4 = -12, seventh +300.
                   // Black h2 at weight 0: 13 squares 60, open 100, second 300.
                   {"q1b4k/R7/8/8/8/8/7r/4K3 w - -", 608 - 460, "seventh ranks"},
               });
}

TEST(PieceTerms, Queens) {
    ExpectTerm([](const Position* p, int mB, int mW, const PawnInfo*) { return QueenTerms(p, mB, mW); },
               {
                   // Distance 7 from the Black king: weight 16 gives -24,
                   // weight 15 gives floor(-22.5) = -23.
                   {"rrbq3k/8/8/8/8/8/8/Q3K3 w - -", -24, "weight 16"},
                   {"rr1q3k/8/8/8/8/8/8/Q3K3 w - -", -23, "weight 15"},
                   {"4k3/8/8/8/3Q4/8/8/4K3 w - -", 90, "square value unweighted"},
                   {"4k3/8/8/3q4/8/8/8/4K3 w - -", -90, "Black queen"},
               });
}

}  // namespace
