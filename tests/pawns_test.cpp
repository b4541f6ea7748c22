#include <gtest/gtest.h>

#include <cstring>

#include "eval/caches.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "eval_fixtures.h"
#include "base/output.h"

namespace {

BitBoard Squares(std::initializer_list<int> squares) {
    BitBoard b = 0;
    for (int sq : squares) b |= SetMask[sq];
    return b;
}

constexpr int A2 = 8, C2 = 10, E2 = 12, E3 = 20, A7 = 48, B7 = 49;

// The structural terms alone: pawn square values zeroed.
class PawnStructureTest : public testing::Test {
protected:
    const Evaluator e{};
};

struct PawnCase {
    const char* fen;
    int score;
    const char* why;
};

TEST_F(PawnStructureTest, ScoresEachTermFamily) {
    const PawnCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "no pawns"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "initial position"},
        // e2 doubled -70, e2 and e3 isolated -100 each; Black a7-b7 duo -15;
        // the two wing majorities (+100 White, -100 Black) cancel.
        {"4k3/pp6/8/8/8/4P3/4P3/4K3 w - -", -285, "doubled and isolated"},
        // Three on a file: the two rear pawns pay for doubling, all three for
        // isolation; no wing term (no pawns on files a-d at all).
        {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - -", -70 - 70 - 300, "tripled"},
        // d4 backward (d5 attacked by e6, no Black d-pawn) -100, e6 isolated +100.
        {"4k3/8/4p3/2P5/3P4/8/8/4K3 w - -", 0, "backward on an open file"},
        // With Black d6: d4 backward on a half-closed file -70, Black d6-e6 duo -15.
        {"4k3/8/3pp3/2P5/3P4/8/8/4K3 w - -", -85, "backward behind an enemy pawn"},
        // c3 guards d4 from behind: not backward; e6 isolated +100.
        {"4k3/8/4p3/8/3P4/2P5/8/4K3 w - -", 100, "not backward"},
        // d4-e4 duo +15 once; both White wing counts exceed Black's: +200.
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", 215, "duo"},
        // h4 has no right neighbour (a5 is the next square, not beside it):
        // h4 and a5 isolated -70 each, wing terms +200.
        {"4k3/8/8/P7/7P/8/8/4K3 w - -", 60, "no duo from the h-file"},
        // Black mirror of the doubled and isolated case.
        {"4k3/4p3/4p3/8/8/8/PP6/4K3 w - -", 285, "Black doubled and isolated"},
    };
    for (const PawnCase& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        PawnInfo info;
        EXPECT_EQ(ComputePawnStructure(p.get(), e, &info), c.score) << c.why << ": " << c.fen;
    }
}

TEST_F(PawnStructureTest, SummaryOfBarePosition) {
    PositionPtr p = MakePosition("4k3/8/8/8/8/8/8/4K3 w - -");
    PawnInfo info;
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.whitePassed, 0u);
    EXPECT_EQ(info.blackPassed, 0u);
    EXPECT_EQ(info.pawnFlags, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(info.shelter[i], 16) << i;
}

TEST_F(PawnStructureTest, SummaryOfInitialPosition) {
    PositionPtr p = MakePosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    PawnInfo info;
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.whitePassed, 0u);
    EXPECT_EQ(info.blackPassed, 0u);
    EXPECT_EQ(info.pawnFlags, PawnsOnFilesEtoH | PawnsOnFilesAtoD);
    for (int i = 0; i < 4; i++) EXPECT_EQ(info.shelter[i], 0) << i;
}

TEST_F(PawnStructureTest, PassedPawnSets) {
    PositionPtr p = MakePosition("4k3/pp6/8/8/8/4P3/4P3/4K3 w - -");
    PawnInfo info;
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.whitePassed, Squares({E2, E3}));
    EXPECT_EQ(info.blackPassed, Squares({A7, B7}));
    // A Black pawn on an adjacent file ahead stops a pawn, in both directions.
    p = MakePosition("4k3/8/1p6/8/8/8/P7/4K3 w - -");
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.whitePassed, 0u);
    EXPECT_EQ(info.blackPassed, 0u);
    p = MakePosition("4k3/8/8/8/8/8/P1p5/4K3 w - -");  // a2 and c2 do not meet
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.whitePassed, Squares({A2}));
    EXPECT_EQ(info.blackPassed, Squares({C2}));
}

TEST_F(PawnStructureTest, ShelterCounts) {
    // King side: f4 (White, rank test 2, no Black), g3 (rank test 1, no
    // Black), h7 (Black only, rank test 0). Queen side: a2 (White only, 0),
    // b6 (Black only, rank test 1), c open.
    PositionPtr p = MakePosition("4k3/7p/1p6/8/5P2/6P1/P7/4K3 w - -");
    PawnInfo info;
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.shelter[0], 4 + 3 + 0 + 3);   // NoOwn[1] + NoEnemy[2] + NoPawn[0] + 2 + 1
    EXPECT_EQ(info.shelter[1], 2 + 7 + 0 + 0);   // NoEnemy[1] + NoOwn[2] + NoPawn[0] + 0
    EXPECT_EQ(info.shelter[2], 4 + 2 + 8 + 0);   // NoOwn[1] + NoEnemy[1] + NoPawn[1] + 0
    EXPECT_EQ(info.shelter[3], 2 + 4 + 8 + 1);   // NoEnemy[1] + NoOwn[1] + NoPawn[1] + 1
}

TEST_F(PawnStructureTest, FlagsForPawnPatterns) {
    PositionPtr p = MakePosition("4k3/p1p2p1p/1p4p1/3p4/3P4/1P4P1/P1P2P1P/4K3 w - -");
    PawnInfo info;
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.pawnFlags, PawnsOnFilesEtoH | PawnsOnFilesAtoD | WhiteF2G3H2 | WhiteA2B3C2 | BlackF7G6H7 |
                                  BlackA7B6C7 | WhiteD4BlackD5);
    p = MakePosition("4k3/5p1p/6p1/8/8/8/P1P5/4K3 w - -");  // b3 missing; Black king-side set only
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.pawnFlags, PawnsOnFilesEtoH | PawnsOnFilesAtoD | BlackF7G6H7);
    p = MakePosition("4k3/8/8/8/8/8/P7/4K3 w - -");
    ComputePawnStructure(p.get(), e, &info);
    EXPECT_EQ(info.pawnFlags, PawnsOnFilesAtoD);
}

TEST(PawnSquareValues, AddToTheStructure) {
    verbosity = 0;
    // Kings on e1/e8 with castling rights and queens on: the uncastled file table.
    PositionPtr p = MakePosition("r2qk2r/8/8/8/4P3/8/8/R2QK2R w KQkq -");
    Evaluator e;
    GamePhase(p.get(), &e);
    EXPECT_EQ(e.pawnSquare[White][28], 10 * 2);  // e4
    EXPECT_EQ(e.pawnSquare[White][E2], -160);
    EXPECT_EQ(e.pawnSquare[White][E3], 10);
    PawnInfo info;
    // e4: isolated -100 and its square value; no wing term (no pawns on a-d).
    EXPECT_EQ(ComputePawnStructure(p.get(), e, &info), -100 + 20);
}

TEST(PawnHash, SecondProbeHitsWithTheSameSummary) {
    verbosity = 0;
    PositionPtr p = MakePosition("4k3/7p/1p6/8/5P2/6P1/P7/4K3 w - -");
    EvalCaches caches;
    caches.AllocatePawnHash(15);
    Evaluator e{.caches = &caches};
    GamePhase(p.get(), &e);
    PawnInfo first, second;
    const int probes = caches.pawns.probes, hits = caches.pawns.hits;
    const int score = PawnStructure(p.get(), e, &first);
    EXPECT_EQ(caches.pawns.hits, hits);
    EXPECT_EQ(PawnStructure(p.get(), e, &second), score);
    EXPECT_EQ(caches.pawns.hits, hits + 1);
    EXPECT_EQ(caches.pawns.probes, probes + 2);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(score, ComputePawnStructure(p.get(), e, &first));
}

TEST(PawnHash, EmptiedSlotIsAMissEvenWithItsCheckWord) {
    verbosity = 0;
    PositionPtr p = MakePosition("4k3/8/8/8/3PP3/8/8/4K3 w - -");
    EvalCaches caches;
    caches.AllocatePawnHash(15);
    Evaluator e{.caches = &caches};
    GamePhase(p.get(), &e);
    PawnInfo info;
    const int score = PawnStructure(p.get(), e, &info);
    caches.pawns.Clear();  // keeps the check word, marks the score empty
    const int hits = caches.pawns.hits;
    EXPECT_EQ(PawnStructure(p.get(), e, &info), score);
    EXPECT_EQ(caches.pawns.hits, hits);
}

}  // namespace
