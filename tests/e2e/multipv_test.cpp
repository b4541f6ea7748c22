// Several lines at once through the real binary: UCI's MultiPV option with
// its info lines and searchmoves; xboard's MultiPV option with a thinking
// line per variation, and its exclude and include.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"

namespace {

// Win At Chess positions (1, 3, 8 and 10) with one clearly best move.
const struct {
    const char* fen;
    const char* best;
} WinAtChess[] = {
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6"},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3"},
    {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", "e7f7"},
    {"2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - 0 1", "h4h7"},
};

struct Line {
    int depth, number;
    int score;  // mates beyond any centipawn score, nearer ones further out
    std::vector<std::string> pv;
};

// The info lines with a line number, in the order sent.
std::vector<Line> NumberedLines(const std::string& transcript) {
    std::vector<Line> lines;
    std::regex info("info depth (\\d+) seldepth \\d+ multipv (\\d+) score (cp|mate) (-?\\d+)( lowerbound| upperbound)? "
                    "nodes \\d+ nps \\d+ time \\d+ hashfull \\d+ tbhits \\d+ pv ([a-h1-8qrbn ]+)");
    std::istringstream text(transcript);
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, info) || m[5].matched) continue;  // a bound: the line's move alone
        int value = std::stoi(m[4]);
        int score = m[3] == "cp" ? value : value > 0 ? 100000 - value : -100000 - value;
        std::vector<std::string> pv;
        std::istringstream words(m[6]);
        for (std::string w; words >> w;) pv.push_back(w);
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), score, pv});
    }
    return lines;
}

// Every move of the line (UCI's coordinates, or SAN) is legal where it is played.
bool LegalLine(const std::string& fen, const std::vector<std::string>& pv, bool san = false) {
    Position* p = NewPosition(fen.c_str());
    bool legal = true;
    for (const std::string& text : pv) {
        int move = san ? ParseSAN(text.c_str(), p) : ParseCoordinates(p, text.c_str());
        if (!move || !MoveIsValid(p, move) || !LegalAfterMake(p, move)) {
            legal = false;
            break;
        }
        MakeMove(p, move);
    }
    FreePosition(p);
    return legal;
}

// The search's last lines: count lines numbered 1 .. count at one depth, in
// score order, with distinct legal first moves; the best move is line 1's.
void ExpectFinalLines(const std::string& fen, const std::string& transcript, int count, int depth,
                      std::set<std::string>* firstMoves) {
    std::vector<Line> lines = NumberedLines(transcript);
    ASSERT_GE(lines.size(), static_cast<size_t>(count)) << transcript;
    for (const Line& l : lines) {
        EXPECT_GE(l.number, 1);
        EXPECT_LE(l.number, count);
    }
    std::vector<Line> last(lines.end() - count, lines.end());
    for (int k = 0; k < count; k++) {
        SCOPED_TRACE(testing::Message() << "line " << k + 1 << "\n" << transcript);
        EXPECT_EQ(last[k].number, k + 1);
        EXPECT_EQ(last[k].depth, depth);
        ASSERT_FALSE(last[k].pv.empty());
        EXPECT_TRUE(firstMoves->insert(last[k].pv[0]).second);
        EXPECT_TRUE(LegalLine(fen, last[k].pv));
        if (k > 0) {
            EXPECT_LE(last[k].score, last[k - 1].score);
        }
    }
    EXPECT_NE(transcript.find("bestmove " + last[0].pv[0]), std::string::npos) << transcript;
}

// Sends the commands of a search; what came out up to its bestmove line.
// (No regular expression over the whole: a long transcript would take one
// deeper than the stack.)
std::string Search(KivSession& kiv, const std::string& commands) {
    size_t from = kiv.Output().size();
    kiv.Send(commands);
    if (!kiv.WaitFor("bestmove ") || !kiv.WaitFor("\n")) return "";
    std::string out = kiv.Output().substr(from);
    size_t best = out.find("bestmove ");
    return out.substr(0, out.find('\n', best) + 1);
}

// An xboard thinking line: its depth and score, and its variation in SAN
// without the move numbers; a bound's carries its move alone.
struct Posted {
    int depth, score;
    bool bound;
    std::vector<std::string> moves;
};

std::vector<Posted> PostedLines(const std::string& transcript) {
    std::vector<Posted> lines;
    std::regex thinking("(\\d+) (-?\\d+) \\d+ \\d+ (.*)");
    std::istringstream text(transcript);
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, thinking)) continue;
        std::string pv = m[3];
        bool bound = !pv.empty() && (pv.back() == '!' || pv.back() == '?');
        if (bound) pv.pop_back();
        std::vector<std::string> moves;
        std::istringstream words(pv);
        for (std::string w; words >> w;)
            if (w.back() != '.' && w != "..") moves.push_back(w);
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), bound, moves});
    }
    return lines;
}

// The last count thinking lines of an analysis that ended at depth: count
// distinct legal variations in score order; their first moves.
std::vector<std::string> FinalVariations(const std::string& fen, const std::string& transcript, int count,
                                         int depth) {
    std::vector<Posted> lines = PostedLines(transcript);
    std::vector<std::string> firstMoves;
    EXPECT_GE(lines.size(), static_cast<size_t>(count)) << transcript;
    if (lines.size() < static_cast<size_t>(count)) return firstMoves;
    for (size_t k = lines.size() - count; k < lines.size(); k++) {
        SCOPED_TRACE(testing::Message() << "line " << k << "\n" << transcript);
        const Posted& l = lines[k];
        EXPECT_FALSE(l.bound);
        EXPECT_EQ(l.depth, depth);
        if (k > lines.size() - count) {
            EXPECT_LE(l.score, lines[k - 1].score);
        }
        if (l.moves.empty()) continue;
        EXPECT_EQ(std::find(firstMoves.begin(), firstMoves.end(), l.moves[0]), firstMoves.end());
        firstMoves.push_back(l.moves[0]);
        EXPECT_TRUE(LegalLine(fen, l.moves, true));
    }
    return firstMoves;
}

// Waits until the engine has ended count searches in all (each leaves its
// statistics in the log), reading its output meanwhile; what it sent since
// from.
std::string AfterSearches(KivSession& kiv, int count, size_t from) {
    for (int waited = 0; waited < 20000; waited += 20) {
        std::string log = kiv.ReadFile("Kiv.log");
        int ended = 0;
        for (size_t at = log.find("Hashtable 1:"); at != std::string::npos; at = log.find("Hashtable 1:", at + 1))
            ended++;
        if (ended >= count) break;
        kiv.WaitFor("\x7f", 20);  // nothing the engine sends: it reads for a while
    }
    kiv.WaitFor("\x7f", 50);
    return kiv.Output().substr(from);
}

bool Has(const std::vector<std::string>& moves, const std::string& move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

}  // namespace

TEST(MultiPv, UciListsTheBestLinesInScoreOrder) {
    KivSession kiv;
    kiv.Send("uci\nsetoption name MultiPV value 4\n");
    ASSERT_TRUE(kiv.WaitFor("uciok\n"));
    for (const auto& c : WinAtChess) {
        std::string transcript = Search(kiv, std::string("position fen ") + c.fen + "\ngo depth 6\n");
        std::set<std::string> firstMoves;
        ExpectFinalLines(c.fen, transcript, 4, 6, &firstMoves);
        EXPECT_NE(transcript.find(std::string("multipv 1 score ")), std::string::npos);
        EXPECT_NE(transcript.find(std::string("bestmove ") + c.best), std::string::npos) << transcript;
    }
    // Back to one line: the info lines are as they always were.
    std::string single =
        Search(kiv, "setoption name MultiPV value 1\nposition fen " + std::string(WinAtChess[1].fen) + "\ngo depth 5\n");
    EXPECT_NE(single.find("info depth 5 "), std::string::npos) << single;
    EXPECT_EQ(single.find("multipv"), std::string::npos) << single;
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(MultiPv, UciLinesComeFromTheSearchMoves) {
    KivSession kiv;
    const std::string fen = WinAtChess[1].fen;
    std::string transcript =
        Search(kiv, "uci\nsetoption name MultiPV value 4\nposition fen " + fen + "\ngo depth 5 searchmoves a2a3 e3g3 b2b3\n");
    std::set<std::string> firstMoves;
    ExpectFinalLines(fen, transcript, 3, 5, &firstMoves);
    EXPECT_EQ(firstMoves, (std::set<std::string>{"a2a3", "b2b3", "e3g3"}));
    EXPECT_EQ(transcript.find("multipv 4"), std::string::npos) << transcript;
    // Out of range: refused, the lines stay as they were.
    kiv.Send("setoption name MultiPV value 0\nsetoption name MultiPV value 257\nisready\n");
    EXPECT_TRUE(kiv.WaitFor("info string error: option MultiPV: value out of range; unchanged\n"
                            "info string error: option MultiPV: value out of range; unchanged\nreadyok\n"));
    kiv.Send("uci\n");
    EXPECT_TRUE(kiv.WaitFor("option name MultiPV type spin default 4 min 1 max 256\n"));
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(MultiPv, XboardAnalysisPostsALinePerVariationAndLeavesOutExcludedMoves) {
    KivSession kiv;
    const std::string fen = "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1";
    kiv.Send("xboard\nprotover 2\n");
    ASSERT_TRUE(kiv.WaitFor("feature done=1\n"));
    EXPECT_NE(kiv.Output().find(" exclude=1"), std::string::npos);
    EXPECT_NE(kiv.Output().find("feature option=\"MultiPV -spin 1 1 256\"\n"), std::string::npos);

    size_t from = kiv.Output().size();
    kiv.Send("post\nsd 5\noption MultiPV=3\nsetboard " + fen + "\nanalyze\n");
    std::string all = AfterSearches(kiv, 1, from);
    std::vector<std::string> lines = FinalVariations(fen, all, 3, 5);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Rg3");

    // The best move left out: the analysis starts again without it.
    from = kiv.Output().size();
    kiv.Send("exclude Rg3\n");
    std::vector<std::string> without = FinalVariations(fen, AfterSearches(kiv, 2, from), 3, 5);
    EXPECT_FALSE(Has(without, "Rg3"));
    EXPECT_EQ(without[0], lines[1]);

    // Everything left out: nothing to analyse, until one move is back.
    from = kiv.Output().size();
    kiv.Send("exclude all\ninclude Qc4+\n");
    std::string one = AfterSearches(kiv, 3, from);
    ASSERT_FALSE(PostedLines(one).empty()) << one;
    for (const Posted& l : PostedLines(one)) EXPECT_EQ(l.moves.at(0), "Qc4+") << one;

    from = kiv.Output().size();
    kiv.Send("include all\n");
    EXPECT_EQ(FinalVariations(fen, AfterSearches(kiv, 4, from), 3, 5), lines);

    // A new position forgets the set, also when undo comes back to this one.
    kiv.Send("exclude Rg3\n");
    AfterSearches(kiv, 5, from);
    from = kiv.Output().size();
    kiv.Send("Rxf4\nundo\n");
    std::string back = AfterSearches(kiv, 7, from);
    EXPECT_EQ(FinalVariations(fen, back.substr(back.rfind("\n1 ")), 3, 5), lines);

    kiv.Send("exclude Ke1\nexclude\ninclude e4\nexit\nquit\n");
    // (Each line also starts the analysis again.)
    EXPECT_TRUE(kiv.WaitFor("Error (not a legal move): exclude Ke1\n"));
    EXPECT_TRUE(kiv.WaitFor("Error (no move): exclude\n"));
    EXPECT_TRUE(kiv.WaitFor("Error (not a legal move): include e4\n"));
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(MultiPv, XboardEngineMoveLeavesOutExcludedMoves) {
    KivSession kiv;
    kiv.Send("xboard\nprotover 2\nforce\nsetboard 5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1\n"
             "exclude Rg3\nsd 5\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("move e2c4\n")) << kiv.Output();
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}
