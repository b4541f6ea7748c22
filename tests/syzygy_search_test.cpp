// The Syzygy tables in the search: where a node is probed and what it then
// scores and stores, how the root moves are ranked, and what a search of a
// root in the tables plays and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "search/alphabeta.h"
#include "search/scores.h"
#include "search/searchdata.h"
#include "tablebase/lookup.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"
#include "tests/search_fixture.h"
#include "tests/syzygy_tables.h"
#include "tests/tablebase_tables.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The tables loaded quietly, the settings at their defaults after each test.
class SyzygySearch : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        testing::internal::CaptureStdout();
        LoadSyzygy(ShippedSyzygyDirectory());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(SyzygyLargest(), 4);
    }
    void TearDown() override {
        LoadSyzygy("");
        TbInitialize("");
        SearchFixture::TearDown();
    }
};

// A position reached by SAN moves from a FEN.
struct Reached {
    Position* p;
    Reached(const char* fen, std::initializer_list<const char*> moves) : p(NewPosition(fen)) {
        for (const char* m : moves) {
            int move = ParseSAN(m, p);
            EXPECT_NE(move, 0) << m;
            MakeMove(p, move);
        }
    }
    ~Reached() { FreePosition(p); }
};

constexpr const char* QueenTakesKnight = "8/8/8/3k4/8/8/1n6/KQ6 w - - 0 1";  // Qxb2 leaves K+Q v K
constexpr const char* FourMen = "8/8/8/3k4/8/8/1n6/KQ4R1 w - - 0 1";      // Qxb2 leaves K+Q+R v K

TEST_F(SyzygySearch, NodesAreProbedWhereTheConditionsHold) {
    struct Case {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;
        int depth, probeDepth, probeLimit;
        bool syzygy, found;
        int score = 0;
        TableBound bound = TableExact;
    };
    const Case cases[] = {
        {"after a capture", QueenTakesKnight, {"Qxb2"}, 0, 1, 7, true, true, -TableWinScore + 3, TableUpper},
        {"after a quiet move", QueenTakesKnight, {"Qxb2", "Kc4"}, 0, 1, 7, true, false},
        {"Syzygy not asked", QueenTakesKnight, {"Qxb2"}, 0, 1, 7, false, false},
        {"after a null move", QueenTakesKnight, {"Qxb2", "--"}, 0, 1, 7, true, false},
        {"more men than the limit", FourMen, {"Qxb2"}, 0, 1, 3, true, false},
        {"fewer men than the largest tables", QueenTakesKnight, {"Qxb2"}, 0, 3, 7, true, true, -TableWinScore + 3,
         TableUpper},
        {"as many men, too shallow", FourMen, {"Qxb2"}, OnePly, 3, 7, true, false},
        {"as many men, deep enough", FourMen, {"Qxb2"}, 2 * OnePly, 3, 7, true, true, -TableWinScore + 3, TableUpper},
        {"the largest tables limited", FourMen, {"Qxb2"}, 0, 3, 4, true, false},
        {"castling rights", "r3k3/8/8/8/8/8/5n2/R3K3 w Qq - 0 1", {"Kxf2"}, 0, 1, 7, true, false},
        {"a draw after a capture", "8/8/8/3k4/8/8/1q6/KN6 w - - 0 1", {"Kxb2"}, 0, 1, 7, true, true, 0, TableExact},
    };
    for (const Case& c : cases) {
        SyzygySettings settings;
        settings.probeDepth = c.probeDepth;
        settings.probeLimit = c.probeLimit;
        std::vector<const char*> moves = c.moves;
        Position* p = NewPosition(c.fen);
        for (const char* m : moves) {
            if (std::string(m) == "--") {
                MakeNullMove(p);
                continue;
            }
            MakeMove(p, ParseSAN(m, p));
        }
        TableCounts counts;
        TableAnswer answer{12345, TableExact};
        bool found = ProbeTables(p, c.depth, 3, c.syzygy ? &settings : nullptr, &answer, counts);
        EXPECT_EQ(found, c.found) << c.what;
        if (found && c.found) {
            EXPECT_EQ(answer.score, c.score) << c.what;
            EXPECT_EQ(answer.bound, c.bound) << c.what;
        }
        EXPECT_EQ(counts.hits, found ? 1 : 0) << c.what;
        FreePosition(p);
    }
}

// Where Gaviota has a position Syzygy calls won or lost, its distance to
// mate is the answer; at depth 0, where Gaviota is not asked, Syzygy's.
TEST_F(SyzygySearch, GaviotaGivesTheDistanceOfAWinSyzygyFinds) {
    SKIP_WITHOUT_TABLES();
    testing::internal::CaptureStdout();
    TbInitialize(TableDirectory(4).c_str());
    testing::internal::GetCapturedStdout();
    Reached r(QueenTakesKnight, {"Qxb2"});
    TableAnswer answer;
    TableCounts counts;
    const SyzygySettings settings;
    ASSERT_TRUE(ProbeTables(r.p, OnePly, 3, &settings, &answer, counts));
    EXPECT_EQ(answer.bound, TableExact);
    EXPECT_LT(answer.score, -MateBound);
    ASSERT_TRUE(ProbeTables(r.p, 0, 3, &settings, &answer, counts));
    EXPECT_EQ(answer.score, -TableWinScore + 3);
    // After a quiet move only Gaviota is asked.
    MakeMove(r.p, ParseSAN("Kc4", r.p));
    ASSERT_TRUE(ProbeTables(r.p, OnePly, 4, &settings, &answer, counts));
    EXPECT_GT(answer.score, MateBound);
}

// A node the tables settle returns their score and stores it with its
// bound; one they do not settle is searched, its result kept within it.
TEST_F(SyzygySearch, ANodeStoresTheTablesAnswerWithItsBound) {
    Reached r(QueenTakesKnight, {"Qxb2"});
    NodeSearch node(r.p, engine.searcher);
    SearchData* sd = node.sd;
    const int lost = -TableWinScore + 1;  // for Black to move, one ply below the node
    EXPECT_EQ(Search(sd, -1000, 1000, 2 * OnePly, PvNode, false), lost);
    int move = -1, score = 0;
    bool threat;
    TransTable& table = engine.searcher.transTable;
    EXPECT_EQ(table.Probe(2 * OnePly, r.p->HashKey, 1, false, &move, &threat, &score), TransUpper);
    EXPECT_EQ(score, lost);
    // Read from another ply, the distance is the node's own.
    EXPECT_EQ(table.Probe(2 * OnePly, r.p->HashKey, 5, false, &move, &threat, &score), TransUpper);
    EXPECT_EQ(score, lost + 4);
    // Below the window's floor the upper bound settles nothing: the node is
    // searched, and no more than the tables allow comes back.
    engine.searcher.transTable.Clear();
    int s = Search(sd, -Infinity, lost - 100, 2 * OnePly, PvNode, false);
    EXPECT_LE(s, lost);
}

// The moves of a position the tables have, and the outcome for the
// opponent after each.
std::vector<std::pair<int, int>> ChildOutcomes(Position* p) {
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    std::vector<std::pair<int, int>> outcomes;
    for (int i = 0; i < count; i++) {
        MakeMove(p, moves[i]);
        int wdl = 99;
        if (!GenLegal(p, nullptr)) wdl = InCheck(p, p->ToMove) ? WdlLoss : WdlDraw;
        else if (CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) == 2) wdl = WdlDraw;
        else if (!ProbeSyzygyWdl(p, &wdl)) wdl = 99;
        UnmakeMove(p, moves[i]);
        outcomes.push_back({moves[i], wdl});
    }
    return outcomes;
}

// On random positions of every table of four men: a won or drawn root
// keeps exactly the moves after which the opponent's outcome is the worst
// for him, by the win/draw/loss tables; a lost root keeps some of its
// moves, all lost; the root's result is the position's own.
TEST_F(SyzygySearch, RootMovesThatKeepTheResultAreKept) {
    const std::vector<std::string> tables = {"QR", "QP", "RB", "RN", "RP", "BN", "BP", "NN", "PP", "Qr",
                                             "Qp", "Rb", "Rn", "Rp", "Bn", "Bp", "Np", "Pp", "Qq", "Rr"};
    std::mt19937 random(2727);
    int ranked = 0, narrowed = 0;
    for (const std::string& pieces : tables)
        for (int i = 0; i < 40; i++) {
            int side = i % 2;
            Position* p = NewPosition(MenFen(RandomMen(random, pieces, side), side).c_str());
            int moves[MaxMoves];
            int count = GenLegal(p, moves);
            int wdl;
            if (count < 2 || !ProbeSyzygyWdl(p, &wdl)) {
                FreePosition(p);
                continue;
            }
            TableCounts counts;
            TableRoot root = RankRootMoves(p, moves, count, SyzygySettings{}, counts);
            ASSERT_TRUE(root.inTables) << PositionFen(p);
            ranked++;
            narrowed += static_cast<int>(root.moves.size()) < count;
            EXPECT_EQ(Sign(root.score), Sign(wdl)) << PositionFen(p);
            std::vector<std::pair<int, int>> outcomes = ChildOutcomes(p);
            int worst = 99;
            for (auto [move, outcome] : outcomes) worst = std::min(worst, outcome);
            for (auto [move, outcome] : outcomes) {
                bool kept = std::find(root.moves.begin(), root.moves.end(), move) != root.moves.end();
                if (wdl >= 0) {
                    EXPECT_EQ(kept, outcome == worst) << PositionFen(p) << " " << MoveToSAN(p, move);
                } else {
                    EXPECT_EQ(outcome, WdlWin) << PositionFen(p);
                }
            }
            EXPECT_FALSE(root.moves.empty());
            EXPECT_EQ(root.syzygyInSearch, false);
            FreePosition(p);
        }
    EXPECT_GT(ranked, 500);
    EXPECT_GT(narrowed, 100);
}

// A win the fifty-move count leaves no time for is a draw (+1) with the
// rule, a win without it; after a repetition only the fastest moves stay.
TEST_F(SyzygySearch, TheFiftyMoveCountAndRepetitionsRankTheRoot) {
    SyzygySettings settings;
    auto rootOf = [&settings](Position* p, std::vector<int>* moves = nullptr) {
        int list[MaxMoves];
        int count = GenLegal(p, list);
        TableCounts counts;
        TableRoot root = RankRootMoves(p, list, count, settings, counts);
        if (moves) *moves = root.moves;
        return root;
    };
    Position* p = NewPosition("8/8/8/3k4/8/8/8/KQ6 w - - 0 1");
    std::vector<int> fresh;
    EXPECT_EQ(rootOf(p, &fresh).score, TableWinScore);
    EXPECT_EQ(fresh.size(), 21u);  // every move but the one that gives the queen away
    p->GameLog[0].Reversible = 90;
    EXPECT_EQ(rootOf(p).score, 1);
    settings.rule50 = false;
    EXPECT_EQ(rootOf(p).score, TableWinScore);
    settings.rule50 = true;
    p->GameLog[0].Reversible = 0;
    // Out and back: the root has been seen before.
    for (const char* m : {"Ka2", "Kd4", "Ka1", "Kd5"}) MakeMove(p, ParseSAN(m, p));
    std::vector<int> fastest;
    EXPECT_EQ(rootOf(p, &fastest).score, TableWinScore);
    ASSERT_FALSE(fastest.empty());
    EXPECT_LT(fastest.size(), fresh.size());
    int best = -1000;
    for (int move : fresh) {
        MakeMove(p, move);
        int dtz = 0;
        ASSERT_TRUE(ProbeSyzygyDtz(p, &dtz));
        UnmakeMove(p, move);
        best = std::max(best, dtz);  // the opponent's count, negative: the nearest to zero is fastest
    }
    for (int move : fastest) {
        MakeMove(p, move);
        int dtz = 0;
        ASSERT_TRUE(ProbeSyzygyDtz(p, &dtz));
        UnmakeMove(p, move);
        EXPECT_EQ(dtz, best) << MoveToSAN(p, move);
    }
    // No ranking beyond the probe limit, with castling rights, or for a
    // single move.
    settings.probeLimit = 2;
    EXPECT_FALSE(rootOf(p).inTables);
    settings.probeLimit = 7;
    FreePosition(p);
    Position* castling = NewPosition("r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
    EXPECT_FALSE(rootOf(castling).inTables);
    FreePosition(castling);
}

// Searches of roots in the tables: the move keeps the result, the result
// is reported, a mate the search finds is played and reported as mate.
TEST_F(SyzygySearch, TheSearchPlaysAndReportsTheTablesResult) {
    struct Case {
        const char* fen;
        int score;               // reported for the side to move; 0 here for a draw
        const char* onlyMove;  // when one move alone keeps the result
    };
    const Case cases[] = {
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", TableWinScore, nullptr},
        {"8/8/8/3k4/8/8/1r6/KQ6 b - - 0 1", 0, "Rxb1+"},
        {"8/8/2k5/8/3KR3/8/8/7b w - - 0 1", 0, nullptr},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", TableWinScore, nullptr},
    };
    request.limits.depth = 6;
    for (const Case& c : cases) {
        Position* p = NewPosition(c.fen);
        SearchResult result = Think(p, request);
        ASSERT_FALSE(result.lines.empty()) << c.fen;
        EXPECT_EQ(result.lines[0].score, c.score) << c.fen;
        if (c.onlyMove) {
            EXPECT_EQ(std::string(MoveToSAN(p, result.bestMove)), c.onlyMove) << c.fen;
        }
        std::vector<std::pair<int, int>> outcomes = ChildOutcomes(p);
        int worst = 99;
        for (auto [move, outcome] : outcomes) worst = std::min(worst, outcome);
        for (auto [move, outcome] : outcomes) {
            if (move == result.bestMove) {
                EXPECT_EQ(outcome, worst) << c.fen;
            }
        }
        EXPECT_GT(result.statistics.tbHits, 0) << c.fen;
        FreePosition(p);
    }
    // A mate in one is found, played and reported as mate.
    Position* p = NewPosition("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1");
    SearchResult result = Think(p, request);
    EXPECT_EQ(std::string(MoveToSAN(p, result.bestMove)), "Qg8#");
    EXPECT_EQ(result.lines[0].score, Infinity - 1);
    FreePosition(p);
}

}  // namespace
