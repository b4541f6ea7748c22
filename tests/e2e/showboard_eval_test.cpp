#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the engine on a script in a fresh directory; returns its output.
std::string RunKiv(const std::string& script) {
    char pattern[] = "/tmp/kiv-eval-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return "";
    const std::string input = std::string(dir) + "/input";
    std::ofstream(input) << script;
    const std::string command = std::string("cd ") + dir + " && " + KIV_BINARY + " < input 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return output;
}

// The board display shows the recognizer index and both mate threats.
TEST(ShowBoardEvaluation, IndexAndMateThreatLines) {
    const std::string out = RunKiv(
        "epd 6k1/5ppp/8/8/8/8/8/4R1K1 w - -\nd\n"
        "epd 4r1k1/5ppp/8/8/8/8/5PPP/6K1 b - -\nd\n"
        "epd 8/8/8/8/8/2K1B3/8/k5N1 w - -\nd\nquit\n");
    EXPECT_NE(out.find("|   Index: 41\n"), std::string::npos) << out;  // rook against pawns
    EXPECT_NE(out.find("|   MateThreat: 1 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("|   MateThreat: 0 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("|   Index: 6\n"), std::string::npos) << out;  // bishop and knight
}

}  // namespace
