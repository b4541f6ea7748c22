// The engine at play with the tables: quick mates in the basic endings,
// mate scores from the first iterations, hits in the statistics, and
// several search threads probing at once.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "tablebase/probe.h"
#include "tests/search_fixture.h"
#include "tests/tablebase_tables.h"

namespace {

class TablebasePlay : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        SKIP_WITHOUT_TABLES();
        TbInitialize(TableDirectory(4).c_str());
        ASSERT_EQ(tbMaxMen, 3);
        request.limits.depth = 8;
    }
    void TearDown() override {
        TbInitialize("");
        SearchFixture::TearDown();
    }
};

// Moves to mate for the side to move of a won table position (the probe's
// win in n reads 199999 - 2n at the root).
int TableDistance(Position* p) {
    int score = 0;
    TableCounts counts;
    EXPECT_EQ(TbProbe(p, &score, 0, counts), 1);
    return (199999 - score) / 2;
}

// The defence that lasts longest by the tables (taking the piece if it can).
int LongestDefence(Position* p) {
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    int best = 0, bestScore = 300000;
    TableCounts counts;
    for (int i = 0; i < count; i++) {
        MakeMove(p, moves[i]);
        int score = 0;
        if (!TbProbe(p, &score, 0, counts)) score = 0;  // bare kings: a draw
        UnmakeMove(p, moves[i]);
        if (score < bestScore) bestScore = score, best = moves[i];
    }
    return best;
}

// The engine's moves until the defender is mated, or -1 if it is not within
// 40 moves.
int EngineMovesToMate(Position* p, const SearchRequest& request) {
    int attacker = p->ToMove;
    for (int moves = 0; moves < 40;) {
        int legal[MaxMoves];
        if (!GenLegal(p, legal)) return p->ToMove != attacker && InCheck(p, p->ToMove) ? moves : -1;
        int move;
        if (p->ToMove == attacker) {
            move = Think(p, request).bestMove;
            moves++;
        } else {
            move = LongestDefence(p);
        }
        MakeMove(p, move);
    }
    return -1;
}

TEST_F(TablebasePlay, MatesWithQueenAndRookFromRandomPositions) {
    std::mt19937 random(31);
    for (const char* pieces : {"Q", "R", "q", "r"})
        for (int game = 0; game < 3; game++) {
            int side = pieces[0] >= 'a' ? Black : White;
            std::string fen;
            Position* p = nullptr;
            do {
                if (p) FreePosition(p);
                fen = MenFen(RandomMen(random, pieces, side), side);
                p = NewPosition(fen.c_str());
            } while (TableDistance(p) > 20);  // drawn: stalemate or the piece lost
            int optimal = TableDistance(p);
            int played = EngineMovesToMate(p, request);
            EXPECT_GE(played, optimal) << fen;
            EXPECT_LE(played, optimal + 1) << fen;
            FreePosition(p);
        }
}

TEST_F(TablebasePlay, MateScoresFromTheFirstIterationsAndHitsInTheStatistics) {
    verbosity = 3;
    testing::internal::CaptureStdout();
    std::string move = BestMoveSAN("8/8/8/4k3/8/8/8/R3K3 w - -");
    std::string output = testing::internal::GetCapturedStdout();
    verbosity = 0;
    EXPECT_FALSE(move.empty());
    std::istringstream lines(output);
    int thinkingLines = 0;
    long long hits = -1, probes = -1;
    for (std::string line; std::getline(lines, line);) {
        int depth = 0;
        char time[16], score[16];
        if (sscanf(line.c_str(), "%d %15s %15s", &depth, time, score) == 3 && depth > 0) {
            thinkingLines++;
            EXPECT_STREQ(score, "+M14") << line;
            if (thinkingLines == 1) {
                EXPECT_LE(depth, 4) << output;
            }
        }
        sscanf(line.c_str(), "EGTB Hits/Probes = %lld/%lld", &hits, &probes);
    }
    EXPECT_GT(thinkingLines, 0) << output;
    EXPECT_GT(hits, 0) << output;
    EXPECT_GE(probes, hits) << output;
}

// Four search threads probing the tables at once still find the fastest mate.
TEST_F(TablebasePlay, FourSearchThreadsProbeAtOnceThread) {
    request.threads = 4;
    std::mt19937 random(9);
    for (int i = 0; i < 3; i++) {
        std::string fen =
            MenFen(RandomMen(random, i == 1 ? "q" : "R", i == 1 ? Black : White), i == 1 ? Black : White);
        Position* p = NewPosition(fen.c_str());
        int optimal = TableDistance(p);
        if (optimal > 20) {
            FreePosition(p);
            continue;
        }
        int move = Think(p, request).bestMove;
        MakeMove(p, move);
        int score = 0;
        TableCounts counts;
        EXPECT_EQ(TbProbe(p, &score, 1, counts), 1) << fen;
        // The defender to move is mated in optimal - 1 moves.
        EXPECT_EQ(score, -200000 + 2 * (optimal - 1) + 1) << fen;
        FreePosition(p);
    }
}

}  // namespace
