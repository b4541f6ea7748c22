// The testers' bench through the real binary: on the command line, at the
// console and in UCI it searches the signature positions and ends with
// "N nodes M nps", N the signature's figure; at the console and in UCI the
// engine's own hash tables and tablebases are back before that last line.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search/signature.h"

namespace {

// The node count of a last bench line, -1 when the line is none.
long long BenchNodes(const std::string& line) {
    std::smatch match;
    if (!std::regex_match(line, match, std::regex("([0-9]+) nodes ([0-9]+) nps"))) return -1;
    return std::stoll(match[1]);
}

// The lines before line last: one per signature position (the first may
// follow the console's prompt).
void ExpectPositionLines(const std::vector<std::string>& lines, size_t last) {
    ASSERT_GE(last, std::size(SignaturePositions));
    size_t first = last - std::size(SignaturePositions);
    for (size_t i = 0; i < std::size(SignaturePositions); i++) {
        const std::string& line = lines[first + i];
        EXPECT_TRUE(std::regex_match(line, std::regex("(White\\(1\\): )? *[0-9]+ nodes  .*"))) << line;
        EXPECT_TRUE(line.ends_with(std::string("  ") + SignaturePositions[i])) << line;
    }
}

TEST(Bench, OnTheCommandLineItPrintsTheSignatureLast) {
    int status = -1;
    // Settings of the directory (here threads and hash) do not change it.
    KivOptions options{.args = {"bench"}, .files = {{".kivrc", "cpu=4\nht=1m\n"}}};
    std::vector<std::string> lines = Lines(RunScript("", &status, options));
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(BenchNodes(lines.back()), BenchSignature) << lines.back();
    ExpectPositionLines(lines, lines.size() - 1);
    EXPECT_EQ(lines.size(), std::size(SignaturePositions) + 1);
}

TEST(Bench, AtTheConsoleTheTablesAreTheEnginesAgainBeforeTheLastLine) {
    KivOptions options{.args = {"-ht", "1m"}};
    std::string output = RunScript("bench\nquit\n", nullptr, options);
    std::vector<std::string> lines = Lines(output);
    auto last = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return BenchNodes(l) >= 0; });
    ASSERT_NE(last, lines.end()) << output;
    EXPECT_EQ(BenchNodes(*last), BenchSignature);
    EXPECT_EQ(*(last - 1), "Hashtable sizes: 512 k, 256 k, 256 k");
    ExpectPositionLines(lines, last - lines.begin() - 1);
    // The start-up's sizes are the same.
    EXPECT_EQ(CountOf(output, "Hashtable sizes: 512 k, 256 k, 256 k\n"), 2) << output;
}

TEST(Bench, InUciItEndsBeforeTheNextCommandIsAnswered) {
    std::vector<std::string> lines = Lines(RunScript("uci\nbench\nisready\nquit\n"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "readyok");
    EXPECT_EQ(BenchNodes(lines[lines.size() - 2]), BenchSignature) << lines[lines.size() - 2];
}

}  // namespace
