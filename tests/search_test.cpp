// Whole searches: forced mates, positions without choice, legality of the
// answer everywhere, and the node rules of the full-width and quiescence
// searches.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "base/clock.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "random_games.h"
#include "search/alphabeta.h"
#include "search/quiesce.h"
#include "search/control.h"
#include "search/report.h"
#include "search/timemanager.h"
#include "search/scores.h"
#include "search_fixture.h"
#include "tests/build_kind.h"

namespace {

using SearchTest = SearchFixture;

struct MateCase {
    const char* fen;
    const char* firstMove;
    const char* score;  // as printed, from White's point of view
};

const MateCase MateCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", "Ra8#", "+M1"},
    {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "Ra1#", "-M1"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6", "+M2"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", "Qc4+", "-M2"},
    {"6kr/1q2r1p1/1p2N1Q1/5p2/1P1p4/6R1/7P/2R3K1 w - -", "Rc8+", "+M3"},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - -", "Rxb6+", "+M3"},
    {"rnbqr2k/pppp1Qpp/8/b2NN3/2B1n3/8/PPPP1PPP/R1B1K2R w KQ -", "Qg8+", "+M4"},
    {"3r2k1/p6p/2Q3p1/4q3/2P1p3/P3Pb2/1P3P1P/2K2BR1 b - -", "Rd1+", "-M4"},
    {"r3r2k/2R3pp/pp1q1p2/8/3P3R/7P/PP3PP1/3Q2K1 w - -", "Rxh7+", "+M4"},
};

// The score and the principal variation of the last thinking line.
void LastThinkingLine(const std::string& output, std::string* score, std::string* pv) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string depth, time, text;
        if (!(words >> depth >> time >> text) || depth.find_first_not_of("0123456789") != std::string::npos) continue;
        if (text == "---" || text == "+++") continue;
        *score = text;
        std::getline(words >> std::ws, *pv);
    }
}

}  // namespace

TEST_F(SearchTest, FindsForcedMatesWithTheirDistance) {
    for (const MateCase& c : MateCases) {
        SCOPED_TRACE(c.fen);
        std::string output, score, pv;
        EXPECT_EQ(BestMoveWithOutput(c.fen, &output), c.firstMove);
        LastThinkingLine(output, &score, &pv);
        EXPECT_EQ(score, c.score);
        EXPECT_NE(pv.find(c.firstMove), std::string::npos) << pv;
    }
}

TEST_F(SearchTest, AnswersWithoutSearchWhenThereIsNoChoice) {
    request.clock.SetLevel(60, 300000, 0);
    std::string output;
    // Checkmated, stalemated: no move, only the time-control lines.
    EXPECT_EQ(BestMoveWithOutput("R5k1/5ppp/8/8/8/8/8/6K1 b - -", &output), "");
    EXPECT_EQ(output, "TC: 60 moves in   5:00\nTL: 4.38/17.50\n");
    EXPECT_EQ(BestMoveWithOutput("7k/5Q2/6K1/8/8/8/8/8 b - -", &output), "");
    EXPECT_EQ(output.find("It    Time"), std::string::npos);
    // A single legal move is played at once outside analysis.
    EXPECT_EQ(BestMoveWithOutput("7k/8/6KQ/8/8/8/8/8 b - -", &output), "Kg8");
    EXPECT_EQ(output.find("It    Time"), std::string::npos);
}

TEST_F(SearchTest, AnalysisSearchesEvenASingleMove) {
    request.mode = ModeAnalyze;
    request.limits.depth = 3;
    std::string output;
    EXPECT_EQ(BestMoveWithOutput("7k/8/6KQ/8/8/8/8/8 b - -", &output), "Kg8");
    EXPECT_EQ(output.find("It    Time   Score  principal Variation\n"), 0u);
    EXPECT_NE(output.find("Hashtable 1:  entries = 262144, use = "), std::string::npos);
}

TEST_F(SearchTest, PlaysALegalMoveInVariedPositions) {
    request.limits.depth = 4;
    for (uint64_t seed = 1; seed <= 6; seed++) {
        int visited = 0;
        RandomGame(seed, 160, [&](Position* p, int) {
            if (++visited % 9) return;
            int legal[MaxMoves];
            int count = GenLegal(p, legal);
            int move = Think(p, request).bestMove;
            if (!count) {
                EXPECT_EQ(move, 0);
                return;
            }
            EXPECT_NE(std::find(legal, legal + count, move), legal + count) << "seed " << seed;
        });
    }
}

// Positions deep in the game history: the search and the principal
// variation walk must stay inside the 1000 history entries.
TEST_F(SearchTest, SearchesAtTheEndOfTheGameHistory) {
    Position* p = NewPosition("8/8/2k5/8/8/6K1/8/4R3 w - -");
    // Rook moves and passes: each pass starts a new reversible stretch.
    const int rookMoves[2] = {MakeMoveWord(4, 12), MakeMoveWord(12, 4)};
    for (int i = 0; p->Ply < MaxGamePly; i++) {
        if (i % 2)
            MakeNullMove(p);
        else
            MakeMove(p, rookMoves[(i / 2) % 2]);
    }
    ASSERT_EQ(p->Ply, MaxGamePly);
    // To a fixed depth, not a time: a search stopped while a new best move
    // fails high plays that move before its line is built.
    SetFixedTime(100000);
    request.limits.depth = 16;
    SearchResult result = Think(p, request);
    int move = result.bestMove;
    int legal[MaxMoves];
    int count = GenLegal(p, legal);
    EXPECT_NE(std::find(legal, legal + count, move), legal + count);
    // The variation the walk found stays playable up to the history's end.
    ASSERT_FALSE(result.lines.empty());
    const PrincipalVariation& pv = result.lines[0];
    ASSERT_GE(pv.length, 1);
    EXPECT_EQ(pv.moves[0], move);
    int played = 0;
    for (; played < pv.length - (pv.endsIllegal ? 1 : 0); played++) {
        ASSERT_TRUE(HistoryHasRoom(p));
        ASSERT_TRUE(MoveIsValid(p, pv.moves[played]) && LegalAfterMake(p, pv.moves[played]));
        MakeMove(p, pv.moves[played]);
    }
    while (played > 0) UnmakeMove(p, pv.moves[--played]);
    FreePosition(p);
}

namespace {

// A search record over p with its tables, for the node-level tests.
struct Node {
    Position* p;
    NodeSearch search;
    SearchData* sd;
    Node(const char* fen, Searcher& searcher) : p(NewPosition(fen)), search(p, searcher), sd(search.sd) {}
    ~Node() { FreePosition(p); }
};

}  // namespace

TEST_F(SearchTest, ScoresMateAndStalemateAndStoresThemWithoutMove) {
    {
        Node n("R5k1/5ppp/8/8/8/8/8/6K1 b - -", engine.searcher);
        EXPECT_EQ(Search(n.sd, -Infinity, Infinity, 2 * OnePly, PvNode, false), -Infinity + 1);
        int move = -1, score = 0;
        bool threat;
        TransTable& table = engine.searcher.transTable;
        EXPECT_EQ(table.Probe(2 * OnePly, n.p->HashKey, 1, false, &move, &threat, &score), TransExact);
        EXPECT_EQ(move, 0);
        EXPECT_EQ(score, -Infinity + 1);
    }
    {
        Node n("7k/5Q2/6K1/8/8/8/8/8 b - -", engine.searcher);
        EXPECT_EQ(Search(n.sd, -Infinity, Infinity, OnePly, PvNode, false), 0);
    }
}

TEST_F(SearchTest, RepeatedPositionScoresZeroAtOnce) {
    Node n("4k3/8/8/8/8/8/8/QN2K3 w - -", engine.searcher);
    const char* moves[] = {"Nc3", "Kd7", "Nb1", "Ke8"};
    for (const char* text : moves) MakeMove(n.p, ParseSAN(text, n.p));
    long long before = n.sd->counts[FullNodeCount];
    EXPECT_EQ(Search(n.sd, -Infinity, Infinity, 4 * OnePly, PvNode, false), 0);
    EXPECT_EQ(n.sd->counts[FullNodeCount], before + 1);
}

TEST_F(SearchTest, NodeAtThePlyLimitReturnsItsStaticScore) {
    Node n("4k3/8/8/8/8/8/8/QN2K3 w - -", engine.searcher);
    for (int i = 0; i < MaxPly - 2; i++) EnterPly(n.sd);
    EXPECT_EQ(Search(n.sd, -Infinity, Infinity, 4 * OnePly, PvNode, false), StaticScore(n.sd));
    EXPECT_EQ(Quiesce(n.sd, -Infinity, Infinity), 0);
    EXPECT_EQ(n.sd->ply, MaxPly - 2);
}

TEST_F(SearchTest, QuiescenceStandsPatAndSkipsLosingCaptures) {
    // White to move is a queen up; the only capture, Qxd5, loses the queen.
    Node n("4k3/8/4p3/3p4/8/8/8/3QK3 w - -", engine.searcher);
    int standPat = StaticScore(n.sd);
    EXPECT_EQ(Quiesce(n.sd, -Infinity, Infinity), standPat);
    EXPECT_EQ(n.sd->counts[QuiesceNodeCount], 1);
    // At or above beta the stand-pat score returns without a move.
    EXPECT_EQ(Quiesce(n.sd, standPat - 2000, standPat - 1000), standPat);
    // In check, the side still stands pat.
    Node checked("4k3/8/8/8/8/8/8/4QK2 b - -", engine.searcher);
    EXPECT_EQ(Quiesce(checked.sd, -Infinity, Infinity), StaticScore(checked.sd));
}

TEST_F(SearchTest, CheckExtensionRewardsSingleRepliesAndUncoveredChecks) {
    struct Case {
        const char* fen;
        const char* move;  // the checking move
        int extension;
        SearchCounter counted;
    };
    const Case cases[] = {
        // Ra8+: the king's only step is h7.
        {"6k1/5pp1/7p/8/8/8/8/R5K1 w - -", "Ra8+", 12, SingleReplyCount},
        // Two flight squares: no extension.
        {"6k1/5p2/7p/8/8/8/8/R5K1 w - -", "Ra8+", 0, CheckExtensionCount},
        // The bishop uncovers the rook's check; the king has flights.
        {"4k3/8/8/8/4B3/8/8/4R1K1 w - -", "Bd5", 4, DiscoveredCheckCount},
        // Double check with two flight squares.
        {"3k4/8/8/8/8/8/3B4/3R2K1 w - -", "Ba5+", 4, DoubleCheckCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Node n(c.fen, engine.searcher);
        int move = ParseSAN(c.move, n.p);
        ASSERT_NE(move, 0);
        MakeMove(n.p, move);
        ASSERT_TRUE(InCheck(n.p, n.p->ToMove));
        EXPECT_EQ(CheckExtension(n.sd), c.extension);
        if (c.counted != CheckExtensionCount) {
            EXPECT_EQ(n.sd->counts[c.counted], 1);
        }
    }
}

TEST_F(SearchTest, CaptureClassesAndFutilityGains) {
    EXPECT_TRUE(SameClassCapture(-Pawn, Pawn));
    EXPECT_TRUE(SameClassCapture(Knight, -Bishop));
    EXPECT_TRUE(SameClassCapture(-Rook, Rook));
    EXPECT_TRUE(SameClassCapture(Queen, -Queen));
    EXPECT_FALSE(SameClassCapture(Rook, -Queen));
    EXPECT_FALSE(SameClassCapture(Pawn, Knight));

    Position* p = NewPosition("r3k3/1P4P1/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(FutilityGain(p, ParseSAN("bxa8=Q", p)), 5500 + 11000 - 1000);
    EXPECT_EQ(FutilityGain(p, ParseSAN("g8=N", p)), 3500 - 1000);
    EXPECT_EQ(FutilityGain(p, ParseSAN("exd6", p)), 1000);
    EXPECT_EQ(FutilityGain(p, ParseSAN("e6", p)), 0);
    EXPECT_EQ(FutilityGain(p, ParseSAN("Kd2", p)), 0);
    FreePosition(p);
    p = NewPosition("4k3/8/4P3/8/8/8/8/4K3 w - -");
    EXPECT_EQ(FutilityGain(p, ParseSAN("e7", p)), 3500);
    FreePosition(p);
}

namespace {

// The deepest iteration a search reported an exact line for.
int deepestLine = 0;
struct DepthNote final : SearchReporter {
    constexpr DepthNote() : SearchReporter(true) {}
    void Line(const ThinkingLine& line) const override {
        if (line.bound == BoundExact) deepestLine = std::max(deepestLine, line.depth);
    }
};
const DepthNote DepthReporter;

// The nodes of the last LimitedSearch.
long long searchedNodes = 0;

// Searches fen as request asks, in mode with the given limits, on fresh
// tables; the milliseconds it took.
long long LimitedSearch(SearchRequest request, const char* fen, const SearchLimits& limits, int mode = ModeNormal) {
    request.searcher->transTable.Allocate(18);
    request.searcher->transTable.age = 0;
    request.limits = limits;
    request.mode = mode;
    deepestLine = 0;
    request.reporter = &DepthReporter;
    // No input is read: the test's own standard input may have ended.
    request.input = nullptr;
    Position* p = NewPosition(fen);
    long long start = ReadMilliseconds();
    searchedNodes = Think(p, request).statistics.nodes;
    long long took = ReadMilliseconds() - start;
    FreePosition(p);
    return took;
}

long long SearchNodes() { return searchedNodes; }

const char Middlegame[] = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ -";

}  // namespace

TEST_F(SearchTest, LimitsOfTheRecordEndTheSearch) {
    SetFixedTime(1000);
    // Depth: no iteration beyond it; the engine's own search goes exactly
    // as deep as an analysis with that limit.
    LimitedSearch(request, Middlegame, {.depth = 4}, ModeAnalyze);
    EXPECT_EQ(deepestLine, 4);
    long long analysis = SearchNodes();
    LimitedSearch(request, Middlegame, {.depth = 4});
    EXPECT_EQ(deepestLine, 4);
    EXPECT_EQ(SearchNodes(), analysis);
    // Nodes: the count is checked every few hundred nodes.
    LimitedSearch(request, Middlegame, {.nodes = 20000});
    EXPECT_GE(SearchNodes(), 20000);
    EXPECT_LT(SearchNodes(), 20000 + 5000);
    // Mate: a mate in 2 ends even an analysis, which nothing else ends.
    SetFixedTime(100000);
    EXPECT_LT(LimitedSearch(request, MateCases[2].fen, {.mate = 2}, ModeAnalyze), 50000);
    EXPECT_GE(deepestLine, 3);
    EXPECT_LE(deepestLine, 8);
}

TEST_F(SearchTest, InfiniteSearchesIgnoreTheClockAndMoveTimeReplacesIt) {
    LimitedSearch(request, Middlegame, {.depth = 5}, ModeAnalyze);
    long long analysis = SearchNodes();
    // No time at all, and yet the search goes on until its depth.
    SetFixedTime(0);
    LimitedSearch(request, Middlegame, {.depth = 5, .infinite = true});
    EXPECT_EQ(deepestLine, 5);
    EXPECT_EQ(SearchNodes(), analysis);
    // Without infinite, the same clock allows the first iteration only.
    LimitedSearch(request, Middlegame, {.depth = 5});
    EXPECT_EQ(deepestLine, FirstTimedIteration - 1);
    EXPECT_LT(SearchNodes() * 5, analysis);
    // A move time in place of a long control; generous bounds for a busy machine.
    SetFixedTime(100000);
    long long took = LimitedSearch(request, Middlegame, {.moveTime = 300});
    EXPECT_LT(took, 300 + 200 + SanitizerSlackMs);
    EXPECT_GT(SearchNodes() * 20, analysis);
}

// The poll interval comes from earlier searches; one measured on a fast
// machine, or in a long search, must not let a short search overrun.
TEST_F(SearchTest, AHugePollIntervalDoesNotLetTheHardLimitSlip) {
    request.clock.SetFixedTime(300);
    for (int search = 0; search < 3; search++) {
        engine.searcher.pollInterval = 1 << 30;
        long long took = LimitedSearch(request, Middlegame, {});
        EXPECT_LT(took, 300 + 200 + SanitizerSlackMs);
    }
    engine.searcher.pollInterval = 0;
}
