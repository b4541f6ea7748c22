// A person playing moves at the console, through the real binary.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ConsoleSession, TypedMovesInSanAndCoordinatesArePlayed) {
    // force: the engine does not answer, so every move here is typed.
    int status = -1;
    std::string out = RunScript(
        "force\n"
        "e4\n"
        "e7e5\n"
        "Nf3\n"
        "b8c6\n"
        "nonsense words\n"
        "Bb5 with trailing words\n"
        "a6\n"
        "O-O\n"
        "\n"
        "   \n"
        "Xe9\n", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AfterStartup(out),
              "White(1): White(1): Black(1): White(2): Black(2): White(3): White(3): Black(3): White(4): "
              "Black(4): Black(4): Black(4): Black(4): ");
}

TEST(ConsoleSession, PromotionsCapturesAndMateResult) {
    std::string out = RunScript(
        "epd 1k6/4P3/1K6/8/8/8/8/3r4 w - -\n"
        "force\n"
        "e8=Q\n"   // check
        "Rd8\n"    // block
        "exd8\n"   // not a pawn: no move, silently dropped
        "Qxd8#\n");
    EXPECT_EQ(AfterStartup(out),
              "White(1): White(1): White(1): Black(1): White(2): White(2): 1-0 {White mates}\nBlack(2): "
              "1-0 {White mates}\n");  // the step that meets the end of input prints it again
}

TEST(ConsoleSession, CoordinatePromotionAndStalemate) {
    std::string out = RunScript(
        "epd k7/2Q3P1/8/8/8/8/8/K7 w - -\n"
        "force\n"
        "g7g8n\n");
    EXPECT_EQ(AfterStartup(out),
              "White(1): White(1): White(1): 1/2-1/2 {Stalemate}\nBlack(1): 1/2-1/2 {Stalemate}\n");
}

TEST(ConsoleSession, ResultLineRepeatsAfterEveryStep) {
    std::string out = AfterStartup(RunScript("force\nf3\ne5\ng4\nQh4#\nd\nfoo\n"));
    size_t first = out.find("0-1 {Black mates}\n");
    ASSERT_NE(first, std::string::npos);
    size_t count = 0;
    for (size_t at = first; at != std::string::npos; at = out.find("0-1 {Black mates}\n", at + 1)) count++;
    EXPECT_EQ(count, 4u);  // after the mate, d, foo and the end of input
}

TEST(ConsoleSession, EndOfInputEndsQuietlyAndQuitSaysGoodbye) {
    int quietStatus = -1;
    std::string quiet = RunScript("", &quietStatus);
    EXPECT_EQ(quietStatus, 0);
    EXPECT_EQ(AfterStartup(quiet), "White(1): ");
    int byeStatus = -1;
    std::string bye = RunScript("quit\n", &byeStatus);
    EXPECT_EQ(byeStatus, 0);
    EXPECT_EQ(AfterStartup(bye), "White(1): \n\nI'll be back.\n");
}

TEST(ConsoleSession, BoardCommands) {
    std::string out = AfterStartup(RunScript("perft 3\nmoves\nundo\nepd\nperft\nforce\nNf3\nundo\nd\n"));
    EXPECT_NE(out.find("Perft(3): 8902 terminal positions in "), std::string::npos);
    EXPECT_NE(out.find("a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 Na3 Nc3 Nf3 Nh3 \n"), std::string::npos);
    EXPECT_NE(out.find("Usage: epd <EPD>\n"), std::string::npos);
    EXPECT_NE(out.find("Usage: perft <depth>\n"), std::string::npos);
    // The undo of Nf3 brings back the initial position.
    EXPECT_NE(out.find("|   Hashkey: 70c59e187dfc6f7\n"), std::string::npos);
}

// A long count listens to the keyboard as a search does: a command that
// ends a search stops it, and quit ends Kiv at once.
TEST(ConsoleSession, ALongPerftStopsForTheCommandsThatEndASearch) {
    KivSession kiv({.terminal = true});
    ASSERT_TRUE(kiv.WaitFor("White(1): "));
    kiv.Send("perft 7\n");
    usleep(300000);
    kiv.Send("undo\n");
    EXPECT_TRUE(kiv.WaitFor("Perft(7) stopped after ", 30000)) << kiv.Output();
    ASSERT_TRUE(kiv.WaitFor("White(1): "));
    kiv.Send("perft 7\n");
    usleep(300000);
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(30000), 0) << kiv.Output();
    EXPECT_NE(kiv.Output().find("I'll be back."), std::string::npos);
}

TEST(ConsoleSession, HugeAndBinaryLinesAreHarmless) {
    std::string input = std::string(200000, 'e') + "\n";
    for (int i = 0; i < 256; i++) input += char(i);
    input += "\nforce\ne4\n";
    int status = -1;
    std::string out = RunScript(input, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Black(1): "), std::string::npos);
}

}  // namespace

namespace {

// Game moves stop short of the end of the 1000-entry history, so that a
// search always finds room; further moves are ignored like illegal ones.
TEST(ConsoleSession, GameMovesStopBeforeTheHistoryIsFull) {
    std::string input = "force\n";
    const char* shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int i = 0; i < 1000; i++) input += std::string(shuffle[i % 4]) + "\n";
    input += "undo\nNg8\nNf3\nd\n";
    int status = -1;
    std::string out = RunScript(input, &status);
    EXPECT_EQ(status, 0);
    // Ply 900 is White's move 451; it is never passed. (Result lines for the
    // repetitions and the fifty-move rule stand between the prompts.)
    size_t limit = out.find("White(451): ");
    ASSERT_NE(limit, std::string::npos);
    EXPECT_EQ(out.find("Black(451): "), std::string::npos);
    // undo takes back ply 900's move; the game goes on to the limit again.
    size_t undone = out.rfind("Black(450): ");
    EXPECT_GT(undone, limit);
    EXPECT_NE(out.find("White(451): ", undone), std::string::npos);
}

}  // namespace
