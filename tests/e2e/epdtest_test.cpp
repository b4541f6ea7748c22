// EPD test suites and game annotation through the real binary. With a fixed
// time of 0 seconds every search stops at its first node and plays the first
// legal move, so the answers are known: in "4k3/8/8/8/8/8/8/R3K3 w - -" that
// is Ra5; a position with one legal move is answered without a search.
#include <gtest/gtest.h>

#include <fstream>

#include "../kiv_process.h"

namespace {

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

const std::string OneMove = "7k/8/8/8/8/8/6q1/7K w - -";  // Kxg2 is the only move

TEST(TestSuite, OneProblemSolvedAtOnce) {
    std::string dir = FreshDirectory();
    Write(dir + "/suite.epd", OneMove + " bm Kxg2; id \"one\";\n");
    KivRun run = RunKiv("test suite.epd\n", "", dir);
    EXPECT_NE(run.output.find("Problem 1:\n"), std::string::npos);
    EXPECT_NE(run.output.find("solved!\nsolved 1 out of 1  (BT2630 = 2630, LCT2 = 1930, BS2830 = 2830)\n"
                              "-----------------------------------------------\n\n"),
              std::string::npos);
    EXPECT_EQ(run.File("nsolved.epd"), "");
}

TEST(TestSuite, OneProblemUnsolvedIsCopiedUnchanged) {
    std::string dir = FreshDirectory();
    std::string line = OneMove + " am Kxg2; id \"avoid the only move\";\r\n";
    Write(dir + "/suite.epd", line);
    KivRun run = RunKiv("test suite.epd\n", "", dir);
    EXPECT_NE(run.output.find("bad move is Kxg2\n"), std::string::npos);
    EXPECT_NE(run.output.find("not solved!\nsolved 0 out of 1  (BT2630 = 1730, LCT2 = 1900, BS2830 = 2830)\n"),
              std::string::npos);
    EXPECT_EQ(run.File("nsolved.epd"), line);
}

TEST(TestSuite, AvoidMovesAndMixedListsAndFilesFromTheWild) {
    std::string dir = FreshDirectory();
    Write(dir + "/suite.epd",
          "# a comment line\n"
          "\n"
          "4k3/8/8/8/8/8/8/R3K3 w - - am Ra8+;\n"                     // Ra5 is played: solved
          "4k3/8/8/8/8/8/8/R3K3 w - - bm Rd1; am Ra8+;\r\n"          // in neither list: solved
          "4k3/8/8/8/8/8/8/R3K3 w - - bm Rb1 Rxa5 Ra5; c0 \"x\";\n"  // several moves, one wrong
          "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 bm Rc1; id \"six fields\";\n"
          "no position here\n"
          "4k3/8/8/8/8/8/8/R3K3 w - - id \"nothing to score\";\n"
          + std::string(2000, 'x') + "\n");
    KivRun run = RunKiv("level fixed/0\ntest suite.epd\n", "", dir);
    EXPECT_NE(run.output.find("bad move is Ra8+\n"), std::string::npos);
    EXPECT_NE(run.output.find("best move is Rc1\n"), std::string::npos);
    EXPECT_NE(run.output.find("Skipping line 7: not a legal position.\n"), std::string::npos);
    EXPECT_NE(run.output.find("Skipping line 8: no best or avoid move.\n"), std::string::npos);
    EXPECT_NE(run.output.find("Skipping line 9: not a legal position.\n"), std::string::npos);
    EXPECT_EQ(Count(run.output, "Problem "), 7u);  // four problems; three reported lines
    EXPECT_NE(run.output.find("solved 1 out of 1  "), std::string::npos);
    EXPECT_NE(run.output.find("solved 2 out of 2  "), std::string::npos);
    // "Rb1 Rxa5 Ra5": the list ends at the word that is no legal move, so only Rb1 counts.
    EXPECT_NE(run.output.find("solved 2 out of 3  "), std::string::npos);
    EXPECT_NE(run.output.find("solved 2 out of 4  (BT2630 = 2180, LCT2 = 1960, BS2830 = 2829)\n"),
              std::string::npos);
    EXPECT_EQ(run.File("nsolved.epd"),
              "4k3/8/8/8/8/8/8/R3K3 w - - bm Rb1 Rxa5 Ra5; c0 \"x\";\n"
              "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 bm Rc1; id \"six fields\";\n");
}

TEST(TestSuite, UsageAndMissingFile) {
    KivRun run = RunKiv("test\ntest missing.epd\n");
    EXPECT_NE(run.output.find("Usage: test <filename>\n"), std::string::npos);
    EXPECT_NE(run.output.find("Couldn't open missing.epd for input.\n"), std::string::npos);
}

TEST(Annotation, SearchesBeforeTheChosenSidesMoves) {
    std::string dir = FreshDirectory();
    Write(dir + "/games.pgn",
          "[Event \"a\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 {comment} Nc6 (2... d6) 3. Bb5 *\n\n"
          "[Event \"b\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. Zz9 c4 1-0\n");
    const std::string header = "It    Time   Score  principal Variation\n";
    KivRun white = RunKiv("level fixed/0\nanno games.pgn w\n", "", dir);
    EXPECT_EQ(Count(white.output, header), 5u);  // e4 Nf3 Bb5, d4 c4
    EXPECT_NE(white.output.find("White(1): e4\n"), std::string::npos);
    EXPECT_NE(white.output.find("Black(2): Nc6\n"), std::string::npos);
    EXPECT_NE(white.output.find("White(2): c4\n"), std::string::npos);  // the word that is no move is skipped
    KivRun black = RunKiv("level fixed/0\nanno games.pgn b\n", "", dir);
    EXPECT_EQ(Count(black.output, header), 3u);
    KivRun both = RunKiv("level fixed/0\nanno games.pgn\n", "", dir);
    EXPECT_EQ(Count(both.output, header), 8u);
    KivRun usage = RunKiv("anno\nanno nowhere.pgn wb\n");
    EXPECT_NE(usage.output.find("Usage: anno <file> [w|b|wb]\n"), std::string::npos);
    EXPECT_NE(usage.output.find("Couldn't open nowhere.pgn\n"), std::string::npos);
}

}  // namespace
