// The real binary playing out basic endings against itself with the tables.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/kiv_process.h"
#include "tests/tablebase_tables.h"

namespace {

struct Ending {
    const char* fen;
    const char* mater;  // "White" or "Black"
    int optimal;        // moves to mate by the tables
    const char* firstScore;
};

// Both sides played by the engine, one "go" per move: the winner mates
// within the optimal number of moves, showing mate scores from its first
// printed iteration, and the statistics show hits.
TEST(TablebaseGame, EnginePlaysOutQueenAndRookEndings) {
    SKIP_WITHOUT_TABLES();
    const Ending endings[] = {
        {"8/8/8/4k3/8/8/8/R3K3 w - -", "White", 14, "+M14"},
        {"kq6/8/8/8/3K4/8/8/8 b - -", "Black", 9, "-M9"},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.fen);
        std::string dir = FreshDirectory();
        std::ofstream(dir + "/.kivrc") << "tbpath=" + TableDirectory(4) + "\n";
        std::string input = "easy\nepd " + std::string(e.fen) + "\n";
        for (int i = 0; i < 2 * (e.optimal + 2); i++) input += "go\n";
        KivRun run = RunKiv(input + "quit\n", "", dir);
        EXPECT_EQ(run.status, 0);

        std::smatch mate;
        ASSERT_TRUE(
            std::regex_search(run.output, mate, std::regex("(White|Black)\\((\\d+)\\): [^ \\x1b\\n]+#")))
            << run.output;
        EXPECT_EQ(mate[1], e.mater);
        EXPECT_LE(std::stoi(mate[2]), e.optimal + 1);
        std::string result = std::string(e.mater) + " mates}";
        EXPECT_NE(run.output.find(result), std::string::npos);

        std::smatch first;
        ASSERT_TRUE(std::regex_search(run.output, first, std::regex("\\n ?(\\d+) +[0-9.]+ +([+-]M\\d+) ")));
        EXPECT_LE(std::stoi(first[1]), 4);
        EXPECT_EQ(first[2], e.firstScore);
        std::smatch hits;
        ASSERT_TRUE(std::regex_search(run.output, hits, std::regex("EGTB Hits/Probes = (\\d+)/(\\d+)\\n")));
        EXPECT_GT(std::stoi(hits[1]), 0);
        EXPECT_EQ(hits[1], hits[2]);
    }
}

}  // namespace
