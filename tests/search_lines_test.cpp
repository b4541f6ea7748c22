// Searches for several lines at once (MultiPV): distinct root moves in score
// order, each with a legal principal variation, reported line by line; the
// root moves a front end allows; one line reported as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/report.h"
#include "search_fixture.h"

namespace {

struct Report {
    int depth, score, line;
    ScoreBound bound;
    std::vector<int> pv;
};
std::vector<Report> reports;

// Keeps every line a search reports, from the first iteration on.
struct LineRecorder final : SearchReporter {
    constexpr LineRecorder() : SearchReporter(true) {}
    void Line(const ThinkingLine& l) const override {
        reports.push_back({l.depth, l.score, l.line, l.bound, {l.pv, l.pv + l.pvLength}});
    }
};
const LineRecorder Recorder;

class SeveralLines : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        // Only the iteration limit ends these searches.
        SetFixedTime(100000);
        reports.clear();
        request.reporter = &Recorder;
    }

    // Searches fen to the given iteration; the move it plays.
    int Search(const char* fen, int iterations) {
        request.limits.depth = iterations;
        last = SearchOf(fen);
        return last.bestMove;
    }

    // Only these root moves are searched.
    void SetRootMoves(const int* moves, int count) {
        request.limitRootMoves = true;
        request.rootMoves.assign(moves, moves + count);
    }

    // Every move of the line is legal where it is played; a last move that
    // leaves its king in check is marked as such.
    static void ExpectLegal(const char* fen, const PrincipalVariation& line) {
        Position* p = NewPosition(fen);
        int legal = line.endsIllegal ? line.length - 1 : line.length;
        for (int i = 0; i < legal; i++) {
            ASSERT_TRUE(MoveIsValid(p, line.moves[i]) && LegalAfterMake(p, line.moves[i])) << "move " << i;
            MakeMove(p, line.moves[i]);
        }
        if (line.endsIllegal) {
            EXPECT_FALSE(LegalAfterMake(p, line.moves[legal]));
        }
        FreePosition(p);
    }

    // The lines of the last search: distinct legal root moves, best first.
    void ExpectLines(const char* fen, int count, int depth) {
        ASSERT_GE(last.lines.size(), static_cast<size_t>(count));
        std::set<int> rootMoves;
        for (int k = 0; k < count; k++) {
            SCOPED_TRACE(testing::Message() << "line " << k + 1);
            const PrincipalVariation& line = last.lines[k];
            ASSERT_GE(line.length, 1);
            EXPECT_TRUE(rootMoves.insert(line.moves[0]).second);
            EXPECT_EQ(line.depth, depth);
            if (k > 0) {
                EXPECT_LE(line.score, last.lines[k - 1].score);
            }
            ExpectLegal(fen, line);
        }
    }

    // The report of each line that closed the last iteration, in order.
    void ExpectLastBlock(int count) {
        ASSERT_GE(reports.size(), static_cast<size_t>(count));
        ASSERT_GE(last.lines.size(), static_cast<size_t>(count));
        for (int k = 0; k < count; k++) {
            const Report& r = reports[reports.size() - count + k];
            EXPECT_EQ(r.line, k + 1);
            EXPECT_EQ(r.bound, BoundExact);
            const PrincipalVariation& line = last.lines[k];
            EXPECT_EQ(r.depth, line.depth);
            EXPECT_EQ(r.score, line.score);
            EXPECT_EQ(r.pv, std::vector<int>(line.moves, line.moves + line.length));
        }
    }

    // The result of the last search.
    SearchResult last;
};

// Win At Chess positions with one clearly best move.
const struct {
    const char* fen;
    const char* best;
} WinAtChess[] = {
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6"},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -", "Rg3"},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -", "Qxh7+"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", "Qc4+"},
    {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -", "Rf7"},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -", "Bh2+"},
    {"2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -", "Rxh7"},
    {"r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - -", "c6"},
    {"r2q2k1/pp1rbppp/4pn2/2P5/1P3B2/6P1/P3QPBP/1R3RK1 w - -", "c6"},
};

}  // namespace

TEST_F(SeveralLines, FourDistinctLinesInScoreOrder) {
    request.lines = 4;
    for (const auto& c : WinAtChess) {
        SCOPED_TRACE(c.fen);
        reports.clear();
        int move = Search(c.fen, 7);
        Position* p = NewPosition(c.fen);
        EXPECT_EQ(MoveToSAN(p, move), std::string(c.best));
        FreePosition(p);
        ASSERT_EQ(last.lines.size(), 4u);
        EXPECT_EQ(move, last.lines[0].moves[0]);
        EXPECT_EQ(move, last.PrincipalMove());
        ExpectLines(c.fen, 4, last.lines[0].depth);
        ExpectLastBlock(4);
        for (const Report& r : reports) {
            EXPECT_GE(r.line, 1);
            EXPECT_LE(r.line, 4);
        }
    }
}

TEST_F(SeveralLines, MoreLinesThanMovesScoreEveryMove) {
    // Four legal moves.
    const char* fen = "7k/8/8/8/8/8/6PP/6QK w - -";
    Position* p = NewPosition(fen);
    int legal[MaxMoves];
    int count = GenLegal(p, legal);
    FreePosition(p);
    ASSERT_GT(count, 2);
    request.lines = MaxSearchLines;
    Search(fen, 5);
    EXPECT_EQ(last.lines.size(), static_cast<size_t>(count));
    ExpectLines(fen, count, 5);
    ExpectLastBlock(count);
    std::set<int> found, all(legal, legal + count);
    for (int k = 0; k < count; k++) found.insert(last.lines[k].moves[0]);
    EXPECT_EQ(found, all);
}

TEST_F(SeveralLines, ComeFromTheRootMovesAllowed) {
    const char* fen = "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -";
    Position* p = NewPosition(fen);
    const int allowed[] = {ParseSAN("Qc4+", p), ParseSAN("Rf3", p), ParseSAN("h6", p)};
    FreePosition(p);
    SetRootMoves(allowed, 3);
    request.lines = 2;
    int move = Search(fen, 6);
    EXPECT_EQ(move, allowed[0]);
    ExpectLines(fen, 2, last.lines[0].depth);
    EXPECT_NE(std::find(allowed, allowed + 3, last.lines[1].moves[0]), allowed + 3);
    // An empty list leaves no move to search; lifting the limit, all.
    SetRootMoves(allowed, 0);
    EXPECT_EQ(Search(fen, 3), 0);
    request.limitRootMoves = false;
    EXPECT_EQ(Search(fen, 3), allowed[0]);
    // Excluded moves are never searched, also where they are allowed.
    SetRootMoves(allowed, 3);
    request.excludedMoves = {allowed[0]};
    move = Search(fen, 4);
    EXPECT_TRUE(move == allowed[1] || move == allowed[2]);
    request.excludedMoves.assign(allowed, allowed + 3);
    EXPECT_EQ(Search(fen, 3), 0);
}

TEST_F(SeveralLines, OneLineIsReportedWithoutNumber) {
    const char* fen = WinAtChess[1].fen;
    for (int lines : {1, 0}) {
        request.lines = lines;
        reports.clear();
        Search(fen, 5);
        ASSERT_FALSE(reports.empty());
        for (const Report& r : reports) EXPECT_EQ(r.line, 0);
    }
    // A single legal move makes one line however many are asked for.
    request.lines = 3;
    reports.clear();
    request.mode = ModeAnalyze;
    Search("k7/8/8/8/8/8/1r6/K7 w - -", 3);
    ASSERT_FALSE(reports.empty());
    for (const Report& r : reports) EXPECT_EQ(r.line, 0);
}

TEST_F(SeveralLines, FoundOnSeveralThreadsAlike) {
    request.threads = 3;
    request.lines = 3;
    for (const auto& c : WinAtChess) {
        SCOPED_TRACE(c.fen);
        int move = Search(c.fen, 6);
        Position* p = NewPosition(c.fen);
        EXPECT_EQ(MoveToSAN(p, move), std::string(c.best));
        FreePosition(p);
        ExpectLines(c.fen, 3, last.lines[0].depth);
    }
}
