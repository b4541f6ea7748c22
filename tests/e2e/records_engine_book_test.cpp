#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <string>

#include "../records_testing.h"

namespace {

class EngineBookTest : public ScratchDirTest {
protected:
    std::string Run(const std::string& input) { return RunScript(input, nullptr, {.dir = Dir()}); }
};

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

TEST_F(EngineBookTest, TheEngineOpensWithBookMoves) {
    WriteFile("games.pgn", Game("[Result \"1-0\"]\n", "1. e4 e5 2. Nf3 1-0") +
                               Game("[Result \"0-1\"]\n", "1. e4 e5 2. Nf3 Nc6 0-1"));
    std::string run = Run("bookup games.pgn\nlevel fixed/1\neasy\ngo\ne5\nNc6\nquit\n");
    EXPECT_NE(run.find("Book move found: 1. e4\n\033[7mWhite(1): e4\033[0m\n"), std::string::npos) << run;
    EXPECT_NE(run.find("Book move found: 2. Nf3\n\033[7mWhite(2): Nf3\033[0m\n"), std::string::npos)
        << run;
    // Out of the book after 2...Nc6: the third move is searched.
    EXPECT_EQ(Count(run, "Book move found: "), 2) << run;
    EXPECT_NE(run.find("\033[7mWhite(3): "), std::string::npos) << run;
}

TEST_F(EngineBookTest, AfterThreeTurnsWithoutABookMoveTheBookIsNoLongerAsked) {
    WriteFile("games.pgn", Game("[Result \"0-1\"]\n", "1. e4 e5 0-1"));
    // Three engine turns as Black find no book; the book then learns 1...e5,
    // but the game no longer asks it. A new game does.
    std::string turn = "e4\nundo\nundo\n";
    std::string run = Run("level fixed/1\neasy\n" + turn + turn + turn + "bookup games.pgn\ne4\nnew\ne4\nquit\n");
    EXPECT_EQ(Count(run, "\033[7mBlack(1): "), 5) << run;
    EXPECT_EQ(Count(run, "Book move found: "), 1) << run;
    size_t rebuilt = run.find("   Parsing PGN file games.pgn.");
    size_t found = run.find("Book move found: 1. .. e5\n\033[7mBlack(1): e5\033[0m\n");
    ASSERT_NE(rebuilt, std::string::npos);
    ASSERT_NE(found, std::string::npos) << run;
    // Between the rebuilt book and the new game the engine searched once more.
    EXPECT_EQ(Count(run.substr(rebuilt, found - rebuilt), "\033[7mBlack(1): "), 1) << run;
}

}  // namespace
