// Probing the tables from positions: scores in the search's mate scale,
// counters, the lock, en passant, and several threads at once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "tablebase/probe.h"
#include "tests/tablebase_tables.h"

namespace {

constexpr int Untouched = 12345;

struct ProbeResult {
    int found;
    int score;
};

ProbeResult Probe(const std::string& fen, int ply, TableCounts& counts) {
    Position* p = NewPosition(fen.c_str());
    ProbeResult result{0, Untouched};
    result.found = TbProbe(p, &result.score, ply, counts);
    FreePosition(p);
    return result;
}

ProbeResult Probe(const std::string& fen, int ply = 0) {
    TableCounts counts;
    return Probe(fen, ply, counts);
}

class TablebaseProbe : public testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_TABLES();
        TbInitialize(TableDirectory(4).c_str());
        ASSERT_EQ(tbMaxMen, 3);
    }
    void TearDown() override { TbInitialize(""); }
};

TEST(TablebaseInitialize, AnnouncesTheTablesFound) {
    SKIP_WITHOUT_TABLES();
    testing::internal::CaptureStdout();
    TbInitialize(("/no/such;" + TableDirectory(4)).c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found 3-men endgame table bases.\n");
    EXPECT_EQ(tbMaxMen, 3);
    testing::internal::CaptureStdout();
    TbInitialize("/no/such");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tbMaxMen, 0);
    // Without tables nothing is counted.
    TableCounts counts;
    EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/4K3 w - -", 0, counts).found, 0);
    EXPECT_EQ(counts.probes, 0);
}

TEST_F(TablebaseProbe, ScoresCountersAndMisses) {
    struct Case {
        const char* fen;
        int ply;
        int found;
        int score;
        int hits;  // the probes always grow by one here
    };
    const Case cases[] = {
        // Queen: mate in 9 (kit 32758) and its loss; the colour-swapped
        // material gives the same from the real side to move's view.
        {"8/8/8/3k4/8/8/8/KQ6 w - -", 0, 1, 199981, 1},
        {"8/8/8/3k4/8/8/8/KQ6 w - -", 7, 1, 199974, 1},
        {"8/8/8/3k4/8/8/8/KQ6 b - -", 3, 1, -199979, 1},
        {"kq6/8/8/8/3K4/8/8/8 b - -", 0, 1, 199981, 1},
        {"kq6/8/8/8/3K4/8/8/8 w - -", 2, 1, -199980, 1},
        // Mate in one, and mated now, for either colour.
        {"k7/7Q/1K6/8/8/8/8/8 w - -", 4, 1, 199993, 1},
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", 5, 1, -199995, 1},
        {"8/8/8/8/8/1k6/1q6/K7 w - -", 6, 1, -199994, 1},
        // Rook: mate in 14 either way round.
        {"8/8/8/4k3/8/8/8/R3K3 w - -", 1, 1, 199970, 1},
        {"8/8/8/4k3/8/8/8/R3K3 b - -", 1, 1, -199971, 1},
        {"r3k3/8/8/8/4K3/8/8/8 b - -", 0, 1, 199971, 1},
        // Pawn: lost in 12 with the king on the sixth; draws by the rook
        // pawn and by stalemate; the same for Black's pawn.
        {"4k3/8/4K3/4P3/8/8/8/8 b - -", 2, 1, -199974, 1},
        {"8/8/8/8/4p3/4k3/8/4K3 w - -", 2, 1, -199974, 1},
        {"k7/8/8/8/8/8/P7/K7 w - -", 3, 1, 0, 1},
        {"4k3/4P3/4K3/8/8/8/8/8 b - -", 0, 1, 0, 1},
        {"8/8/8/8/8/4k3/4p3/4K3 w - -", 0, 1, 0, 1},
        // Bishop and knight never win.
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", 0, 1, 0, 1},
        {"1n2k3/8/8/8/8/8/8/4K3 b - -", 0, 1, 0, 1},
        // Counted but not found: no table for two kings; a position the
        // table rejects (the side not to move in check).
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, Untouched, 0},
        {"4k3/4Q3/8/8/8/8/8/4K3 w - -", 0, 0, Untouched, 0},
    };
    for (const Case& c : cases) {
        TableCounts counts;
        ProbeResult r = Probe(c.fen, c.ply, counts);
        EXPECT_EQ(r.found, c.found) << c.fen;
        EXPECT_EQ(r.score, c.score) << c.fen << " ply " << c.ply;
        EXPECT_EQ(counts.probes, 1) << c.fen;
        EXPECT_EQ(counts.hits, c.hits) << c.fen;
    }
}

// More men than the tables have: no lock taken (the probe finishes while the
// test holds it) and no counter touched.
TEST_F(TablebaseProbe, TooManyMenTakeNeitherLockNorCountThread) {
    Position* p = NewPosition("4k3/8/8/8/8/8/8/R2QK3 w - -");
    TableCounts counts;
    std::unique_lock<std::mutex> held(tbLock);
    auto probe = std::async(std::launch::async, [p, &counts] {
        int score = Untouched;
        return TbProbe(p, &score, 0, counts) == 0 && score == Untouched;
    });
    bool finished = probe.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    held.unlock();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(probe.get());
    EXPECT_EQ(counts.probes, 0);
    EXPECT_EQ(counts.hits, 0);
    FreePosition(p);
}

// Each probed score agrees with the best probed score one move on (a win
// reads 2 below the best reply's negation, as the conversion puts a
// winner's own probe one move later), and with the colour-mirrored position.
TEST_F(TablebaseProbe, ScoresAgreeWithTheMovesAndTheMirror) {
    std::mt19937 random(22);
    int wins = 0, losses = 0, draws = 0;
    for (const char* pieces : {"Q", "R", "P", "B", "N", "q", "r", "p", "b", "n"})
        for (int i = 0; i < 40; i++) {
            int side = i % 2;
            std::vector<Man> men = RandomMen(random, pieces, side);
            std::string fen = MenFen(men, side);
            Position* p = NewPosition(fen.c_str());
            int score = Untouched;
            TableCounts counts;
            ASSERT_EQ(TbProbe(p, &score, 0, counts), 1) << fen;
            int moves[MaxMoves];
            int count = GenLegal(p, moves);
            int best = -200000;
            for (int m = 0; m < count; m++) {
                MakeMove(p, moves[m]);
                int child = 0;
                bool found = TbProbe(p, &child, 1, counts);
                EXPECT_TRUE(found || CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) == 2) << fen;
                best = std::max(best, -child);
                UnmakeMove(p, moves[m]);
            }
            if (count == 0)
                EXPECT_EQ(score, InCheck(p, side) ? -200000 : 0) << fen;
            else
                EXPECT_EQ(score, best == 0 ? 0 : best - 2) << fen;
            FreePosition(p);
            EXPECT_EQ(Probe(MenFen(MirroredMen(men), side ^ 1)).score, score) << fen;
            (score > 0 ? wins : score < 0 ? losses : draws)++;
        }
    EXPECT_GT(wins, 50);
    EXPECT_GT(losses, 50);
    EXPECT_GT(draws, 100);
}

// With one pawn on the board no capture en passant exists: a double push
// sets no square, and a square written in the set-up text is dropped.
TEST_F(TablebaseProbe, EnPassantNeverArisesWithThreeMen) {
    Position* p = NewPosition("8/8/8/8/8/k7/4P3/4K3 w - -");
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    int push = 0;
    for (int m = 0; m < count; m++)
        if (MoveFrom(moves[m]) == Sq("e2") && MoveTo(moves[m]) == Sq("e4")) push = moves[m];
    ASSERT_NE(push, 0);
    MakeMove(p, push);
    EXPECT_EQ(p->EnPassant, 0);
    int score = Untouched;
    TableCounts counts;
    EXPECT_EQ(TbProbe(p, &score, 0, counts), 1);
    FreePosition(p);
    ProbeResult plain = Probe("8/8/8/8/4P3/k7/8/4K3 b - -");
    EXPECT_EQ(plain.found, 1);
    EXPECT_EQ(score, plain.score);
    Position* written = NewPosition("8/8/8/8/4P3/k7/8/4K3 b - e3");
    EXPECT_EQ(written->EnPassant, 0);
    FreePosition(written);
    EXPECT_EQ(Probe("8/8/8/8/4P3/k7/8/4K3 b - e3").score, plain.score);
    EXPECT_EQ(Probe("8/8/8/8/3p4/8/8/k3K3 w - d6").score, Probe("8/8/8/8/3p4/8/8/k3K3 w - -").score);
}

// Four search threads probing at once get the answers one thread gets.
TEST_F(TablebaseProbe, FourThreadsProbeAtOnceThread) {
    std::mt19937 random(5);
    std::vector<std::string> fens;
    for (const char* pieces : {"Q", "R", "P", "b", "n", "p"})
        for (int i = 0; i < 60; i++) fens.push_back(MenFen(RandomMen(random, pieces, i % 2), i % 2));
    std::vector<ProbeResult> expected;
    for (const std::string& fen : fens) expected.push_back(Probe(fen, 3));

    // Each thread probes positions of its own, as search threads do.
    std::vector<std::vector<Position*>> copies(4);
    for (auto& positions : copies)
        for (const std::string& fen : fens) positions.push_back(NewPosition(fen.c_str()));
    std::vector<std::vector<ProbeResult>> results(4);
    // One count for all four, as the threads of a search keep it.
    TableCounts counts;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            const std::vector<Position*>& positions = copies[t];
            for (int round = 0; round < 20; round++)
                for (size_t i = 0; i < positions.size(); i++) {
                    size_t k = (i + 37 * t) % positions.size();
                    ProbeResult r{0, Untouched};
                    r.found = TbProbe(positions[k], &r.score, 3, counts);
                    if (round == 0)
                        results[t].push_back(r);
                    else if (r.found != expected[k].found || r.score != expected[k].score)
                        results[t].push_back({-1, 0});
                }
        });
    for (std::thread& t : threads) t.join();
    for (auto& positions : copies)
        for (Position* p : positions) FreePosition(p);
    for (int t = 0; t < 4; t++) {
        ASSERT_EQ(results[t].size(), fens.size()) << "thread " << t << " saw a wrong answer";
        for (size_t i = 0; i < fens.size(); i++) {
            size_t k = (i + 37 * t) % fens.size();
            EXPECT_EQ(results[t][i].found, expected[k].found) << fens[k];
            EXPECT_EQ(results[t][i].score, expected[k].score) << fens[k];
        }
    }
    EXPECT_GT(counts.hits, 0);
}

}  // namespace
