// The sign of the score in every front end, for either side to move: a
// queen up or down, mating or mated. UCI's "score" and xboard's post lines
// give the side to move's view, the console's thinking line White's.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace {

// What the side to move has: a queen more or less, or a mate in n moves
// for it (n > 0) or against it (n < 0).
struct Case {
    const char* name;
    const char* fen;
    bool blackToMove;
    bool queenUp;  // with mate == 0
    int mate;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case Cases[] = {
    {"WhiteAQueenUp", "r1b1kbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 4", false, true, 0},
    {"WhiteAQueenDown", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNB1KB1R w KQkq - 0 4", false, false, 0},
    {"BlackAQueenUp", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNB1KB1R b KQkq - 0 3", true, true, 0},
    {"BlackAQueenDown", "r1b1kbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 3", true, false, 0},
    {"WhiteMatesInTwo", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", false, false, 2},
    {"BlackMatesInTwo", "1r4k1/r7/8/8/8/8/8/7K b - - 0 1", true, false, 2},
    {"WhiteIsMatedInOne", "1r4k1/8/8/8/8/8/r7/6K1 w - - 0 1", false, false, -1},
    {"BlackIsMatedInOne", "6k1/R7/8/8/8/8/8/1R4K1 b - - 0 1", true, false, -1},
};

constexpr int Depth = 5;  // every case has its score by then

class ScoreSign : public testing::TestWithParam<Case> {};

// "cp N" for a queen up or down (at least five pawns' worth, either way),
// "mate N" for a mate.
TEST_P(ScoreSign, UciScoreIsTheSideToMoves) {
    const Case& c = GetParam();
    KivSession kiv;
    kiv.Send(std::string("uci\nposition fen ") + c.fen + "\ngo depth " + std::to_string(Depth) + "\n");
    std::string line = kiv.WaitForPattern("info depth " + std::to_string(Depth) + " seldepth \\d+ score (cp|mate) -?\\d+ nodes ");
    ASSERT_FALSE(line.empty()) << kiv.Output();
    std::smatch score;
    ASSERT_TRUE(std::regex_search(line, score, std::regex("score (cp|mate) (-?\\d+)")));
    if (c.mate) {
        EXPECT_EQ(score[1], "mate") << line;
        EXPECT_EQ(std::stoi(score[2]), c.mate) << line;
    } else {
        EXPECT_EQ(score[1], "cp") << line;
        const int cp = std::stoi(score[2]);
        if (c.queenUp) EXPECT_GE(cp, 500) << line;
        else EXPECT_LE(cp, -500) << line;
    }
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

// Centipawns, and mates as 100000 + N moves, with the sign of the mate.
TEST_P(ScoreSign, XboardPostScoreIsTheSideToMoves) {
    const Case& c = GetParam();
    KivSession kiv;
    kiv.Send(std::string("xboard\nprotover 2\npost\nsetboard ") + c.fen + "\nanalyze\n");
    // An exact line of the depth: a bound ends its variation in "!" or "?".
    std::string line = kiv.WaitForPattern("\n" + std::to_string(Depth) + " -?\\d+ \\d+ \\d+ [^\n!?]* \n");
    ASSERT_FALSE(line.empty()) << kiv.Output();
    const int score = std::stoi(line.substr(line.find(' ') + 1));
    if (c.mate > 0) EXPECT_EQ(score, 100000 + c.mate) << line;
    else if (c.mate < 0) EXPECT_EQ(score, -100000 + c.mate) << line;
    else if (c.queenUp) EXPECT_GE(score, 500) << line;
    else EXPECT_LE(score, -500) << line;
    kiv.Send("exit\nquit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

// Pawns with three decimals, mates as M and the moves, from White's view:
// "-" where Black is better.
TEST_P(ScoreSign, ConsoleScoreIsWhites) {
    const Case& c = GetParam();
    KivSession kiv;
    kiv.Send(std::string("epd ") + c.fen + "\nanalyze\n");
    std::string line = kiv.WaitForPattern("[\r\n] ?" + std::to_string(Depth) + " +[0-9:.]+ +[-+](\\d+\\.\\d{3}|M\\d+)  ");
    ASSERT_FALSE(line.empty()) << kiv.Output();
    std::smatch score;
    ASSERT_TRUE(std::regex_search(line, score, std::regex("([-+])(\\d+\\.\\d{3}|M(\\d+))  $")));
    const bool whiteBetter = (c.mate > 0 || (c.mate == 0 && c.queenUp)) != c.blackToMove;
    EXPECT_EQ(score[1], whiteBetter ? "+" : "-") << line;
    if (c.mate) EXPECT_EQ(score[2], "M" + std::to_string(std::abs(c.mate))) << line;
    else EXPECT_GE(std::stod(score[2]), 5.0) << line;
    kiv.Send("exit\nquit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, ScoreSign, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
