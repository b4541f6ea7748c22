// EPD test suites and game annotation through the real binary. With a fixed
// time of 0 seconds every search stops at its first node and plays the first
// legal move, so the answers are known: in "4k3/8/8/8/8/8/8/R3K3 w - -" that
// is Ra5; a position with one legal move is answered without a search.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <fstream>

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
    ScratchDirectory dir;
    Write(dir.Path() + "/suite.epd", OneMove + " bm Kxg2; id \"one\";\n");
    std::string run = RunScript("test suite.epd\n", nullptr, {.dir = dir.Path()});
    EXPECT_NE(run.find("Problem 1:\n"), std::string::npos);
    EXPECT_NE(run.find("solved!\nsolved 1 out of 1  (BT2630 = 2630, LCT2 = 1930, BS2830 = 2830)\n"
                              "-----------------------------------------------\n\n"),
              std::string::npos);
    EXPECT_EQ(FileText(dir.Path() + "/nsolved.epd"), "");
}

TEST(TestSuite, OneProblemUnsolvedIsCopiedUnchanged) {
    ScratchDirectory dir;
    std::string line = OneMove + " am Kxg2; id \"avoid the only move\";\r\n";
    Write(dir.Path() + "/suite.epd", line);
    std::string run = RunScript("test suite.epd\n", nullptr, {.dir = dir.Path()});
    EXPECT_NE(run.find("bad move is Kxg2\n"), std::string::npos);
    EXPECT_NE(run.find("not solved!\nsolved 0 out of 1  (BT2630 = 1730, LCT2 = 1900, BS2830 = 2830)\n"),
              std::string::npos);
    EXPECT_EQ(FileText(dir.Path() + "/nsolved.epd"), line);
}

TEST(TestSuite, AvoidMovesAndMixedListsAndFilesFromTheWild) {
    ScratchDirectory dir;
    Write(dir.Path() + "/suite.epd",
          "# a comment line\n"
          "\n"
          "4k3/8/8/8/8/8/8/R3K3 w - - am Ra8+;\n"                     // Ra5 is played: solved
          "4k3/8/8/8/8/8/8/R3K3 w - - bm Rd1; am Ra8+;\r\n"          // in neither list: solved
          "4k3/8/8/8/8/8/8/R3K3 w - - bm Rb1 Rxa5 Ra5; c0 \"x\";\n"  // several moves, one wrong
          "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 bm Rc1; id \"six fields\";\n"
          "no position here\n"
          "4k3/8/8/8/8/8/8/R3K3 w - - id \"nothing to score\";\n"
          + std::string(2000, 'x') + "\n");
    std::string run = RunScript("level fixed/0\ntest suite.epd\n", nullptr, {.dir = dir.Path()});
    EXPECT_NE(run.find("bad move is Ra8+\n"), std::string::npos);
    EXPECT_NE(run.find("best move is Rc1\n"), std::string::npos);
    EXPECT_NE(run.find("Skipping line 7: not a legal position.\n"), std::string::npos);
    EXPECT_NE(run.find("Skipping line 8: no best or avoid move.\n"), std::string::npos);
    EXPECT_NE(run.find("Skipping line 9: not a legal position.\n"), std::string::npos);
    EXPECT_EQ(Count(run, "Problem "), 7u);  // four problems; three reported lines
    EXPECT_NE(run.find("solved 1 out of 1  "), std::string::npos);
    EXPECT_NE(run.find("solved 2 out of 2  "), std::string::npos);
    // "Rb1 Rxa5 Ra5": the list ends at the word that is no legal move, so only Rb1 counts.
    EXPECT_NE(run.find("solved 2 out of 3  "), std::string::npos);
    EXPECT_NE(run.find("solved 2 out of 4  (BT2630 = 2180, LCT2 = 1960, BS2830 = 2829)\n"),
              std::string::npos);
    EXPECT_EQ(FileText(dir.Path() + "/nsolved.epd"),
              "4k3/8/8/8/8/8/8/R3K3 w - - bm Rb1 Rxa5 Ra5; c0 \"x\";\n"
              "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 bm Rc1; id \"six fields\";\n");
}

TEST(TestSuite, UsageAndMissingFile) {
    std::string run = RunScript("test\ntest missing.epd\n");
    EXPECT_NE(run.find("Usage: test <filename>\n"), std::string::npos);
    EXPECT_NE(run.find("Couldn't open missing.epd for input.\n"), std::string::npos);
}

TEST(Annotation, SearchesBeforeTheChosenSidesMoves) {
    ScratchDirectory dir;
    Write(dir.Path() + "/games.pgn",
          "[Event \"a\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 {comment} Nc6 (2... d6) 3. Bb5 *\n\n"
          "[Event \"b\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. Zz9 c4 1-0\n");
    const std::string header = "It    Time   Score  principal Variation\n";
    std::string white = RunScript("level fixed/0\nanno games.pgn w\n", nullptr, {.dir = dir.Path()});
    EXPECT_EQ(Count(white, header), 5u);  // e4 Nf3 Bb5, d4 c4
    EXPECT_NE(white.find("White(1): e4\n"), std::string::npos);
    EXPECT_NE(white.find("Black(2): Nc6\n"), std::string::npos);
    EXPECT_NE(white.find("White(2): c4\n"), std::string::npos);  // the word that is no move is skipped
    std::string black = RunScript("level fixed/0\nanno games.pgn b\n", nullptr, {.dir = dir.Path()});
    EXPECT_EQ(Count(black, header), 3u);
    std::string both = RunScript("level fixed/0\nanno games.pgn\n", nullptr, {.dir = dir.Path()});
    EXPECT_EQ(Count(both, header), 8u);
    std::string usage = RunScript("anno\nanno nowhere.pgn wb\n");
    EXPECT_NE(usage.find("Usage: anno <file> [w|b|wb]\n"), std::string::npos);
    EXPECT_NE(usage.find("Couldn't open nowhere.pgn\n"), std::string::npos);
}

}  // namespace
