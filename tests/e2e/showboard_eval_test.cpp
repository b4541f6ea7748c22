#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <string>

namespace {

// The board display shows the recognizer index and both mate threats.
TEST(ShowBoardEvaluation, IndexAndMateThreatLines) {
    const std::string out = RunScript(
        "epd 6k1/5ppp/8/8/8/8/8/4R1K1 w - -\nd\n"
        "epd 4r1k1/5ppp/8/8/8/8/5PPP/6K1 b - -\nd\n"
        "epd 8/8/8/8/8/2K1B3/8/k5N1 w - -\nd\nquit\n");
    EXPECT_NE(out.find("|   Index: 41\n"), std::string::npos) << out;  // rook against pawns
    EXPECT_NE(out.find("|   MateThreat: 1 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("|   MateThreat: 0 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("|   Index: 6\n"), std::string::npos) << out;  // bishop and knight
}

}  // namespace
