// The xboard form of thinking lines: scores as interfaces read them, from
// the side to move at the root, mates as 100000 + N moves, bounds with the
// score they carry.
#include <gtest/gtest.h>

#include <string>

#include "base/output.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"
#include "frontend/xboard.h"

namespace {

// Ordinary scores are divided by 10 with truncation toward zero, so 5 and -5 both give 0. Mates
// start above 100000 in size: 100000 itself still gives 10000, while 100001 is 99999 plies short
// of 200000, which rounds up to 50000 moves and gives 150000.
TEST(XboardScore, CentipawnsAndMates) {
    const struct {
        int score, expected;
    } cases[] = {
        {0, 0},          {5, 0},           {-5, 0},           {1234, 123},      {-1234, -123},
        {99999, 9999},   {-99999, -9999},  {100000, 10000},   {-100000, -10000},
        {199999, 100001},  // mate with the next move
        {199997, 100002},  {-199998, -100001},  // mated after one move of the side to move
        {-199996, -100002}, {100001, 150000},
    };
    for (const auto& c : cases) EXPECT_EQ(XboardScore(c.score), c.expected) << c.score;
}

class XboardLines : public testing::Test {
protected:
    void SetUp() override {
        verbosity = 1;  // xboard mode: the console's line goes to the log only
    }
    std::string Line(const char* fen, const char* moves, int score, ScoreBound bound) {
        Position* root = NewPosition(fen);
        int pv[8];
        int length = 0;
        Position* walk = CopyPosition(root);
        std::string text(moves);
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(' ', at);
            std::string word = text.substr(at, end - at);
            pv[length] = ParseSAN(word.c_str(), walk);
            EXPECT_NE(pv[length], 0) << word;
            MakeMove(walk, pv[length++]);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        FreePosition(walk);
        ThinkingLine line{};
        line.root = root;
        line.depth = 9;
        line.score = score;
        line.bound = bound;
        line.time = 250;
        line.nodes = 12345;
        line.pv = pv;
        line.pvLength = length;
        testing::internal::CaptureStdout();
        report.Line(line);
        std::string out = testing::internal::GetCapturedStdout();
        FreePosition(root);
        return out;
    }
    bool post = true;
    const XboardReport report{post};
};

const char* const BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

TEST_F(XboardLines, ScoresAreThoseOfTheSideToMove) {
    EXPECT_EQ(Line(InitialFen, "e4 e5", 350, BoundExact), "9 35 250 12345 1. e4 e5 \n");
    // Black to move and better: positive, where the console shows White's view.
    EXPECT_EQ(Line(BlackToMove, "e5 Nf3", 350, BoundExact), "9 35 250 12345 1. .. e5 2. Nf3 \n");
    EXPECT_EQ(Line(BlackToMove, "e5", -780, BoundExact), "9 -78 250 12345 1. .. e5 \n");
}

TEST_F(XboardLines, MatesCountMoves) {
    EXPECT_EQ(Line("r6k/8/8/8/8/8/6PP/7K b - - 0 1", "Ra1#", 199999, BoundExact), "9 100001 250 12345 1. .. Ra1# \n");
    // Four plies from mate is two moves: (200000 - 199996 + 1) / 2 = 2, with the sign kept for the
    // side being mated.
    EXPECT_EQ(Line(InitialFen, "f3 e5", -199996, BoundExact), "9 -100002 250 12345 1. f3 e5 \n");
}

// A lower bound puts "!" and an upper bound "?" right after the last move, in place of the space
// that ends an exact line.
TEST_F(XboardLines, BoundsCarryTheirScore) {
    EXPECT_EQ(Line(InitialFen, "d4", 420, BoundLower), "9 42 250 12345 1. d4!\n");
    EXPECT_EQ(Line(BlackToMove, "c5", -90, BoundUpper), "9 -9 250 12345 1. .. c5?\n");
}

TEST_F(XboardLines, TheConsoleLineKeepsWhitesView) {
    verbosity = 2;
    EXPECT_EQ(Line(BlackToMove, "e5", 350, BoundExact), " 9     2.5  -0.350  1. .. e5  \n9 35 250 12345 1. .. e5 \n");
    EXPECT_EQ(Line(BlackToMove, "c5", -90, BoundUpper), " 9     2.5     ---  1. .. c5\n9 -9 250 12345 1. .. c5?\n");
    post = false;
    EXPECT_EQ(Line(InitialFen, "d4", 420, BoundLower), " 9     2.5     +++  1. d4\n");
}

}  // namespace
