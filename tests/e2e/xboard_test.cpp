// The xboard front end through the real binary on pipes: nothing but
// protocol on the wire, and the console's start-up text only for a person.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether a line the engine sent is one xboard reads: a command of the
// engine-to-interface protocol, a thinking line, or a comment.
bool IsProtocolLine(const std::string& line) {
    static const std::regex protocol(
        "(feature [a-z]+=.*|move [a-h][1-8][a-h][1-8][qrbn]?|pong -?\\d+|Hint: \\S+|"
        "Illegal move: \\S+|Error \\([^)]+\\): .*|tellusererror .*|telluser .*|"
        "(1-0|0-1|1/2-1/2) \\{[^}]*\\}|resign|offer draw|"
        "stat01: \\d+ \\d+ \\d+ \\d+ \\d+.*|-?\\d+ -?\\d+ \\d+ \\d+ .*|# .*| .*)");
    return std::regex_match(line, protocol);
}

void ExpectOnlyProtocol(const std::string& output) {
    for (const std::string& line : Lines(output)) EXPECT_TRUE(IsProtocolLine(line)) << "[" << line << "]";
}

TEST(XboardWire, NothingButProtocolAfterTheXboardCommand) {
    int status = -1;
    std::string log;
    std::string output = RunScript("xboard\nprotover 2\nd\nhelp\nsave\nlevel 40 5 0\nquit\n", &status, {}, &log);
    EXPECT_EQ(status, 0);
    ExpectOnlyProtocol(output);
    // No banner, no prompt, no hash sizes: the log has them.
    EXPECT_EQ(output.find("Kiv 0.8.7b, a chess engine"), std::string::npos);
    EXPECT_EQ(output.find("White(1): "), std::string::npos);
    EXPECT_NE(log.find("    Kiv 0.8.7b, a chess engine\n"), std::string::npos);
    EXPECT_NE(log.find("Hashtable sizes: "), std::string::npos);
    // What a command prints reaches the interface as comment lines, whole.
    EXPECT_NE(output.find("# Usage: save <filename>\n"), std::string::npos);
    EXPECT_NE(output.find("#           a   b   c   d   e   f   g   h\n"), std::string::npos);
    EXPECT_NE(output.find("# I'll be back.\n"), std::string::npos);
    // Chatter at the levels an interface never saw stays in the log.
    EXPECT_EQ(output.find("show help"), std::string::npos);
    EXPECT_NE(log.find("show help\n"), std::string::npos);
}

TEST(XboardWire, EngineMovesComeWithoutTheConsoleEcho) {
    KivSession kiv;
    kiv.Send("xboard\nprotover 2\nnew\nlevel 0 0:03 0\nhard\ne4\n");
    ASSERT_FALSE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n").empty());
    usleep(500000);  // pondering has begun
    kiv.Send("force\nquit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    ExpectOnlyProtocol(kiv.Output());
    EXPECT_EQ(kiv.Output().find("\033[7m"), std::string::npos);
    EXPECT_EQ(kiv.Output().find("Permanent Brain"), std::string::npos);
    std::string log = kiv.ReadFile("Kiv.log");
    EXPECT_NE(log.find("\033[7mBlack(1): "), std::string::npos);
    EXPECT_NE(log.find("(in Permanent Brain)\n"), std::string::npos);
}

TEST(XboardWire, PipedStartUpTextWaitsForTheFirstLine) {
    KivSession kiv;
    usleep(300000);
    EXPECT_EQ(kiv.Output(), "") << "nothing before it is known who reads";
    kiv.Send("d\n");
    EXPECT_TRUE(kiv.WaitFor("    Kiv 0.8.7b, a chess engine\n"));
    EXPECT_TRUE(kiv.WaitFor("Hashtable sizes: "));
    EXPECT_TRUE(kiv.WaitFor("White(1): "));
    EXPECT_TRUE(kiv.WaitFor("          a   b   c   d   e   f   g   h\n"));
}

TEST(XboardWire, TerminalShowsTheStartUpTextAtOnce) {
    KivOptions options;
    options.terminal = true;
    KivSession kiv(options);
    EXPECT_TRUE(kiv.WaitFor("    Kiv 0.8.7b, a chess engine\n"));
    EXPECT_TRUE(kiv.WaitFor("White(1): "));
    // The prompt shown is ended by an empty line when xboard takes over.
    kiv.Send("xboard\n");
    EXPECT_TRUE(kiv.WaitFor("\n"));
    kiv.Send("protover 2\n");
    EXPECT_TRUE(kiv.WaitFor("feature done=1\n"));
}

}  // namespace
