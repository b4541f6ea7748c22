// The real binary playing out basic endings against itself with the tables.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tablebase_tables.h"

namespace {

// The side and move number of the first move printed with a mate sign, as
// in "White(14): Rc8#".
bool FindMatingMove(const std::string& output, std::string* side, int* number) {
    for (size_t at = output.find("): "); at != std::string::npos; at = output.find("): ", at + 1)) {
        size_t end = output.find_first_of(" \x1b\n", at + 3);
        std::string move = output.substr(at + 3, end - at - 3);
        size_t open = output.rfind('(', at);
        if (move.empty() || move.back() != '#' || open == std::string::npos || open < 5) continue;
        *side = output.substr(open - 5, 5);
        *number = atoi(output.c_str() + open + 1);
        return true;
    }
    return false;
}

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
        std::string input = "easy\nepd " + std::string(e.fen) + "\n";
        for (int i = 0; i < 2 * (e.optimal + 2); i++) input += "go\n";
        int status = -1;
        std::string out = RunScript(input + "quit\n", &status,
                                    {.files = {{".kivrc", "tbpath=" + TableDirectory(4) + "\n"}}, .scriptTimeoutMs = 120000});
        EXPECT_EQ(status, 0);

        std::string mater;
        int mateMove = 0;
        ASSERT_TRUE(FindMatingMove(out, &mater, &mateMove)) << out;
        EXPECT_EQ(mater, e.mater);
        EXPECT_LE(mateMove, e.optimal + 1);
        EXPECT_NE(out.find(std::string(e.mater) + " mates}"), std::string::npos);

        int firstDepth = 0, hits = -1, probes = -1;
        std::string firstScore;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            int depth = 0;
            char time[16], score[16];
            if (firstScore.empty() && sscanf(line.c_str(), "%d %15s %15s", &depth, time, score) == 3 &&
                depth > 0)
                firstDepth = depth, firstScore = score;
            if (hits < 0) sscanf(line.c_str(), "EGTB Hits/Probes = %d/%d", &hits, &probes);
        }
        EXPECT_LE(firstDepth, 4);
        EXPECT_EQ(firstScore, e.firstScore);
        EXPECT_GT(hits, 0);
        EXPECT_EQ(hits, probes);
    }
}

}  // namespace
