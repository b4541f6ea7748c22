// The testers' bench through the real binary: on the command line, at the
// console and in UCI it searches the signature positions and ends with
// "N nodes M nps", N the signature's figure; at the console and in UCI it
// searches on tables of its own, and the engine's hash tables (their entries
// too) and tablebases are the engine's again before that last line.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search/signature.h"

namespace {

// A bench searches millions of nodes: a sanitizer build on a loaded machine
// takes more than a script's usual 20 s for it.
constexpr int BenchTimeoutMs = 120000;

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
    KivOptions options{.args = {"bench"}, .files = {{".kivrc", "cpu=4\nht=1m\n"}}, .scriptTimeoutMs = BenchTimeoutMs};
    std::vector<std::string> lines = Lines(RunScript("", &status, options));
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(BenchNodes(lines.back()), BenchSignature) << lines.back();
    ExpectPositionLines(lines, lines.size() - 1);
    EXPECT_EQ(lines.size(), std::size(SignaturePositions) + 1);
}

TEST(Bench, AtTheConsoleTheEnginesTablesStayAsTheyAre) {
    KivOptions options{.args = {"-ht", "1m"}, .scriptTimeoutMs = BenchTimeoutMs};
    std::string output = RunScript("bench\nquit\n", nullptr, options);
    std::vector<std::string> lines = Lines(output);
    auto last = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return BenchNodes(l) >= 0; });
    ASSERT_NE(last, lines.end()) << output;
    EXPECT_EQ(BenchNodes(*last), BenchSignature);
    ExpectPositionLines(lines, last - lines.begin());
    // The start-up's tables alone: the bench allocates none of the engine's.
    EXPECT_EQ(CountOf(output, "Hashtable sizes: 512 k, 256 k, 256 k\n"), 1) << output;
}

// The engine's transposition table keeps its entries through a bench: a
// search of a position searched before the bench finds them, and takes a
// small part of the nodes of the first.
TEST(Bench, InUciTheEnginesTableKeepsItsEntries) {
    KivSession kiv({.args = {"-ht", "1m"}});
    const std::string search =
        "position fen r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -\ngo depth 8\n";
    // The nodes of the search's last report.
    auto nodesOfSearch = [&] {
        kiv.Send(search);
        std::string report = kiv.WaitForPattern("info nodes [0-9]+");
        EXPECT_TRUE(kiv.WaitFor("bestmove"));
        return report.empty() ? -1 : std::stoll(report.substr(11));
    };
    kiv.Send("uci\n");
    ASSERT_TRUE(kiv.WaitFor("uciok"));
    const long long first = nodesOfSearch();
    kiv.Send("bench\n");
    ASSERT_TRUE(kiv.WaitFor(std::to_string(BenchSignature) + " nodes ", BenchTimeoutMs));
    const long long second = nodesOfSearch();
    EXPECT_GT(first, 10000);
    EXPECT_GE(second, 0);
    EXPECT_LT(second * 20, first) << "a bench cleared or replaced the engine's table";
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(Bench, InUciItEndsBeforeTheNextCommandIsAnswered) {
    std::vector<std::string> lines = Lines(RunScript("uci\nbench\nisready\nquit\n", nullptr, {.scriptTimeoutMs = BenchTimeoutMs}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "readyok");
    EXPECT_EQ(BenchNodes(lines[lines.size() - 2]), BenchSignature) << lines[lines.size() - 2];
}

}  // namespace
