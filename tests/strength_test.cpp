// Play at a set strength: the levels' budgets and choices, the same move for
// the same seed and position, weaker moves at lower levels, mates in one and
// free queens still taken from the middle levels up, and the search left as
// it is when the limit is off.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "search/report.h"
#include "search_fixture.h"
#include "strength/choice.h"
#include "strength/level.h"
#include "strength/strength.h"

namespace {

// Bratko-Kopec positions (public domain, from the ChrisWhittington/Chess-EPDs
// collection): middlegames and endgames with several sound moves and many poor ones.
const char* const ChoicePositions[] = {
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - 0 1",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - 0 1",
    "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - - 0 1",
    "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1",
    "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - 0 1",
    "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - 0 1",
    "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - - 0 1",
    "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - - 0 1",
    "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - - 0 1",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1",
    "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - - 0 1",
};

// Positions with one move that stands out: a mate in one, or a queen left
// en prise that is taken for nothing.
const struct {
    const char* fen;
    const char* move;  // SAN
} MustFind[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "Ra8#"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "Qxf7#"},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "Ra1#"},
    {"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", "Nf7#"},
    {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "Nxh4"},
    {"r1bqkbnr/pppp1ppp/2n5/4Q3/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 0 3", "Nxe5"},
    {"rnb1kbnr/ppp1pppp/8/3q4/8/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 3", "Nxd5"},
    {"rnbqkbnr/pp2pppp/8/2pp4/3Q4/8/PPP1PPPP/RNB1KBNR b KQkq - 0 3", "cxd4"},
};

// Positions from games of the lowest level in which a search that stops
// after its first iteration (captures alone in answer to each move) left
// its queen to be taken by the move given (UCI).
const struct {
    const char* fen;
    const char* move;
} QueenHangs[] = {
    {"3r1rk1/2p1pp1p/1p1p2p1/pN1b4/Pn1b1B2/5Q1P/1PP2PP1/2R1R1K1 w - - 0 20", "f3d5"},
    {"3r1br1/1pp2ppp/1p3p2/3p1k2/1Q1P4/1P6/P1P2PPP/1R3RK1 w - - 0 21", "b4f8"},
    {"4kb1r/1pp2ppp/8/p3pP2/5P2/2Pq1R2/PPNNp1PP/R1B1K3 b k - 1 23", "d3f3"},
    {"4r1r1/5p1R/3k1b2/1pp5/p4pP1/3P4/PPK1Q1B1/8 w - - 0 36", "e2e8"},
    {"3rkbn1/ppp3pp/8/4q3/4P2P/2N4R/PPP2PP1/2KR1B2 b - - 0 17", "e5c3"},
    {"8/1p3kpp/2p5/p7/5P2/2B3q1/PP6/5R1K b - - 1 31", "g3c3"},
    {"1r1r4/pp2qpp1/6kp/2P1p3/4N3/2KQ2P1/PPP5/R1B5 w - - 2 24", "d3d8"},
    {"1k6/1p6/8/2Bp1p2/P1P2P2/3P4/4r1q1/1K1R2R1 b - - 2 43", "g2g1"},
    {"2r1kbnr/pb1qpppp/1p1p4/2pP4/QnP2B2/N4P2/PP2PKPP/R4BNR w k - 2 9", "a4b4"},
    {"rn3kr1/1pp3p1/p3Qq1p/3Pp3/P7/8/RPP1BPPP/4K1R1 w - - 0 20", "e2a6"},
    {"1n1r4/rppb2kp/4p3/1PPp1n2/p2P3b/P3PQ2/5PPP/1NR1K1R1 w - - 0 24", "f3f5"},
    {"2rq1b1r/pp2kppp/2b1p3/2p1P1N1/2PnQ3/1PN5/PB3PPP/2R1KB1R w - - 7 18", "e4d4"},
    {"2rk1b2/pp3p1p/2p5/3pq2P/5NQ1/2NK4/PPP5/R7 b - - 1 24", "e5f4"},
    {"rn2k1r1/2p2p1p/pp2pqp1/3P4/7P/1PbN2K1/P1P1P1P1/1R1Q1B1R b q - 2 18", "f6f1"},
};

class Strength : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        // No time rule and no wait: the levels' budgets end the searches,
        // the iteration limit full strength.
        request.limits.infinite = true;
        request.limits.depth = FullDepth;
    }
    static constexpr int FullDepth = 7;

    // The move played in fen at the Elo with the seed, from an empty table.
    int Play(const char* fen, int elo, uint32_t seed) {
        engine.searcher.transTable.Clear();
        Position* p = NewPosition(fen);
        int move = ThinkAtStrength(p, request, {true, elo, seed}).bestMove;
        FreePosition(p);
        return move;
    }

    static std::string San(const char* fen, int move) {
        Position* p = NewPosition(fen);
        std::string san = move ? MoveToSAN(p, move) : "";
        FreePosition(p);
        return san;
    }

    // The score of move in fen for the side to move, from a full-strength
    // search of the position after it to a fixed depth.
    int ReferenceScore(const char* fen, int move) {
        engine.searcher.transTable.Clear();
        Position* p = NewPosition(fen);
        MakeMove(p, move);
        SearchRequest reference = request;
        reference.limits.depth = ReferenceDepth;
        SearchResult result = Think(p, reference);
        int score = result.lines.empty() ? 0 : -result.lines[0].score;
        FreePosition(p);
        return score;
    }
    static constexpr int ReferenceDepth = 6;

};

TEST(StrengthLevels, WeakenStepByStepAsTheEloFalls) {
    StrengthLevel top = LevelForElo(MaxElo);
    EXPECT_EQ(top.nodes, 0);
    EXPECT_EQ(top.lines, 1);
    EXPECT_EQ(top.spread, 0);
    EXPECT_EQ(top.thinkShare, 0);
    StrengthLevel above = LevelForElo(MaxElo - 1);
    EXPECT_GT(above.nodes, 0);
    for (int elo = MaxElo - 2; elo >= MinElo; elo--) {
        StrengthLevel level = LevelForElo(elo);
        EXPECT_LE(level.nodes, above.nodes) << elo;
        EXPECT_GE(level.lines, above.lines) << elo;
        EXPECT_GE(level.spread, above.spread) << elo;
        EXPECT_GE(level.maxLoss, above.maxLoss) << elo;
        EXPECT_GT(level.nodes, 0) << elo;
        EXPECT_GT(level.thinkShare, 0) << elo;
        EXPECT_LE(level.thinkShare, 1) << elo;
        above = level;
    }
    // From a beginner's glance to most of a full search: orders of magnitude.
    EXPECT_LT(LevelForElo(MinElo).nodes * 1000, LevelForElo(MaxElo - 1).nodes);
    // Beyond the range: the nearest end.
    EXPECT_EQ(LevelForElo(MinElo - 500).nodes, LevelForElo(MinElo).nodes);
    EXPECT_EQ(LevelForElo(MaxElo + 500).nodes, 0);
}

// Lines best first unless a case says otherwise; scores in millipawns.
TEST(StrengthChoice, WeighsLinesByTheirLoss) {
    const StrengthLevel level{1000, 4, 100, 500, 0.5};
    const CandidateLine lines[] = {{1, 300}, {2, 300}, {3, 200}, {4, -300}};
    int chosen[4] = {};
    constexpr int Draws = 100000;
    for (int i = 0; i < Draws; i++) chosen[ChooseLine(lines, 4, level, (i + 0.5) / Draws)]++;
    // Weights 1, 1, e^-1 and 0 (a loss of 600 is beyond 500).
    double total = 2 + std::exp(-1.0);
    EXPECT_NEAR(chosen[0], Draws / total, 2);
    EXPECT_NEAR(chosen[1], Draws / total, 2);
    EXPECT_NEAR(chosen[2], Draws * std::exp(-1.0) / total, 2);
    EXPECT_EQ(chosen[3], 0);
    // A spread of 0 plays the best line; so does a lone line.
    StrengthLevel best = level;
    best.spread = 0;
    const CandidateLine unordered[] = {{1, -50}, {2, 80}, {3, 79}};
    for (double draw : {0.0, 0.5, 0.999999}) {
        EXPECT_EQ(ChooseLine(unordered, 3, best, draw), 1);
        EXPECT_EQ(ChooseLine(lines + 3, 1, level, draw), 0);
    }
    // Beyond maxLoss by one millipawn, never; at it, sometimes.
    const CandidateLine edge[] = {{1, 0}, {2, -500}, {3, -501}};
    std::set<int> seen;
    for (int i = 0; i < 1000; i++) seen.insert(ChooseLine(edge, 3, level, i / 1000.0));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    // A mate for the side to move is never given up for a line without one.
    const CandidateLine mate[] = {{1, 199999}, {2, 5000}};
    const StrengthLevel loose{40, 6, 1000000, 1000000, 0.5};
    for (int i = 0; i < 1000; i++) EXPECT_EQ(ChooseLine(mate, 2, LevelForElo(MinElo), i / 1000.0), 0);
    seen.clear();
    for (int i = 0; i < 1000; i++) seen.insert(ChooseLine(mate, 2, loose, i / 1000.0));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(StrengthChoice, DrawsDependOnSeedPositionAndPurposeOnly) {
    std::set<double> draws;
    for (uint64_t seed : {1ULL, 2ULL})
        for (uint64_t key : {0ULL, 1ULL, 0x8000000000000000ULL})
            for (DrawPurpose purpose : {DrawLine, DrawThinkTime}) {
                double d = StrengthDraw(seed, key, purpose);
                EXPECT_GE(d, 0.0);
                EXPECT_LT(d, 1.0);
                EXPECT_EQ(d, StrengthDraw(seed, key, purpose));
                draws.insert(d);
            }
    EXPECT_EQ(draws.size(), 12u);
    // Spread over [0, 1): a tenth of the draws in each tenth, roughly.
    int tenths[10] = {};
    for (uint64_t key = 0; key < 10000; key++) tenths[static_cast<int>(StrengthDraw(7, key, DrawLine) * 10)]++;
    for (int count : tenths) EXPECT_NEAR(count, 1000, 150);
}

TEST_F(Strength, OffLeavesTheSearchAsItIs) {
    for (const char* fen : {ChoicePositions[4], ChoicePositions[12], MustFind[1].fen}) {
        engine.searcher.transTable.Clear();
        Position* p = NewPosition(fen);
        SearchResult limitOff = ThinkAtStrength(p, request, {false, MinElo, 5});
        engine.searcher.transTable.Clear();
        SearchResult plain = Think(p, request);
        EXPECT_EQ(limitOff.bestMove, plain.bestMove) << fen;
        EXPECT_EQ(limitOff.statistics.nodes, plain.statistics.nodes) << fen;
        FreePosition(p);
    }
}

TEST_F(Strength, AFixedSeedGivesTheSameMoveInTheSamePosition) {
    for (int elo : {MinElo, 1300, 1800}) {
        std::set<std::string> moves;
        for (int i = 0; i < 8; i++) {
            const char* fen = ChoicePositions[i];
            int first = Play(fen, elo, 11);
            // Another position searched in between leaves nothing behind.
            Play(ChoicePositions[i + 8], elo, 11);
            EXPECT_EQ(Play(fen, elo, 11), first) << elo << " " << fen;
            moves.insert(San(fen, first));
        }
    }
    // Other seeds choose otherwise somewhere at the lowest level.
    int differing = 0;
    for (int i = 0; i < 8; i++) {
        int move = Play(ChoicePositions[i], MinElo, 11);
        for (uint32_t seed = 12; seed < 16; seed++) differing += Play(ChoicePositions[i], MinElo, seed) != move;
    }
    EXPECT_GT(differing, 0);
}

TEST_F(Strength, LowerLevelsChooseWorseMoves) {
    const int levels[] = {MaxElo, 1800, 1300, MinElo};
    double meanLoss[4] = {};
    int count = 0;
    for (const char* fen : ChoicePositions) {
        std::map<int, int> reference;  // move -> score
        auto score = [&](int move) {
            if (!reference.count(move)) reference[move] = ReferenceScore(fen, move);
            return reference[move];
        };
        const int best = score(Play(fen, MaxElo, 1));
        for (uint32_t seed = 1; seed <= 3; seed++) {
            for (int l = 0; l < 4; l++) meanLoss[l] += best - score(Play(fen, levels[l], seed));
            count++;
        }
    }
    for (double& loss : meanLoss) loss /= count;
    // Millipawns lost on average against the full-strength move, top level first.
    for (int l = 1; l < 4; l++)
        EXPECT_GT(meanLoss[l], meanLoss[l - 1]) << levels[l] << ": " << meanLoss[l] << " against " << meanLoss[l - 1];
    EXPECT_GT(meanLoss[3], meanLoss[0] + 100) << meanLoss[3];
}

TEST_F(Strength, TheLowestLevelsDoNotLeaveTheirQueenToBeTaken) {
    for (const auto& c : QueenHangs)
        for (int elo : {MinElo, MinElo + (MaxElo - MinElo) / 4})
            for (uint32_t seed = 1; seed <= 4; seed++)
                EXPECT_STRNE(MoveToText(Play(c.fen, elo, seed)), c.move) << elo << " seed " << seed << " " << c.fen;
}

// A reporter that wants every line from the first iteration on and shows none.
class EveryLine : public SearchReporter {
public:
    EveryLine() : SearchReporter(true) {}
};

TEST_F(Strength, TheBudgetIsTheSameWhetherLinesAreShownOrNot) {
    const EveryLine everyLine;
    for (int elo = MinElo; elo < MaxElo; elo += (MaxElo - MinElo) / 8)
        for (int i = 0; i < 6; i++) {
            Position* p = NewPosition(ChoicePositions[i]);
            const SearchReporter* reporters[] = {&everyLine, nullptr};
            long long nodes[2];
            for (int r = 0; r < 2; r++) {
                SearchRequest shown = request;
                shown.reporter = reporters[r];
                engine.searcher.transTable.Clear();
                nodes[r] = ThinkAtStrength(p, shown, {true, elo, 1}).statistics.nodes;
            }
            EXPECT_EQ(nodes[1], nodes[0]) << elo << " " << ChoicePositions[i];
            FreePosition(p);
        }
}

TEST_F(Strength, MatesInOneAndFreeQueensAreTakenFromTheMiddleLevelsUp) {
    for (const auto& c : MustFind)
        for (int elo = (MinElo + MaxElo) / 2; elo <= MaxElo; elo += 150)
            for (uint32_t seed = 1; seed <= 4; seed++)
                EXPECT_EQ(San(c.fen, Play(c.fen, elo, seed)), c.move) << elo << " seed " << seed << " " << c.fen;
}

}  // namespace
