// The Syzygy settings through the real binary: every place a path can be
// given, what loading says there, bad files and paths, and a path set while
// a search runs.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/syzygy_tables.h"

namespace {

namespace fs = std::filesystem;

const std::string Tables = ShippedSyzygyDirectory();
const std::string Found = "Found 35 Syzygy tables of up to 4 men in " + Tables + ".\n";

struct Place {
    const char* where;
    KivOptions options;
    std::string input;
    std::string said;  // exactly once in the output
};

// The path from the configuration file, the command line (which wins over
// the file), the console, xboard's egtpath and option, and UCI: loaded once,
// and said once in the form of each.
TEST(SyzygySession, APathInEveryPlaceIsLoadedAndSaidOnce) {
    const Place places[] = {
        {"configuration file", {.files = {{".kivrc", "syzygypath=" + Tables + "\n"}}}, "quit\n", Found},
        {"command line", {.args = {"-syzygypath", Tables}, .files = {{".kivrc", "syzygypath=/no/such\n"}}},
         "quit\n", Found},
        {"console", {}, "option SyzygyPath=" + Tables + "\nquit\n", Found},
        {"xboard egtpath", {}, "xboard\nprotover 2\negtpath syzygy " + Tables + "\nquit\n", "# " + Found},
        {"xboard option", {}, "xboard\noption SyzygyPath=" + Tables + "\nquit\n", "# " + Found},
        {"UCI", {}, "uci\nsetoption name SyzygyPath value " + Tables + "\nisready\nquit\n",
         "info string " + Found + "readyok\n"},
    };
    for (const Place& p : places) {
        int status = -1;
        std::string log;
        std::string out = RunScript(p.input, &status, p.options, &log);
        EXPECT_EQ(status, 0) << p.where;
        EXPECT_EQ(CountOf(out, p.said), 1) << p.where << "\n" << out;
        EXPECT_EQ(CountOf(out, "Syzygy "), 1) << p.where << "\n" << out;
        EXPECT_EQ(CountOf(log, Found), 1) << p.where;
    }
    // At start-up, after the hash tables are sized and before the prompt.
    std::string out = RunScript("quit\n", nullptr, {.files = {{".kivrc", "syzygypath=" + Tables + "\n"}}});
    EXPECT_LT(out.find("Hashtable sizes"), out.find(Found));
    EXPECT_LT(out.find(Found), out.find("White(1): "));
}

TEST(SyzygySession, ProbeSettingsFromTheFileAndTheInterfaces) {
    std::string out = RunScript("option\nquit\n", nullptr,
                                {.files = {{".kivrc", "syzygyprobedepth=7\nsyzygy50moverule=false\nsyzygyprobelimit=5\n"}}});
    for (const char* line : {"SyzygyPath=\n", "SyzygyProbeDepth=7\n", "Syzygy50MoveRule=false\n", "SyzygyProbeLimit=5\n"})
        EXPECT_EQ(CountOf(out, line), 1) << line << out;
    out = RunScript("uci\nsetoption name SyzygyProbeLimit value 8\nsetoption name SyzygyProbeDepth value 0\n"
                    "setoption name Syzygy50MoveRule value maybe\nquit\n");
    EXPECT_EQ(CountOf(out, "info string error: option SyzygyProbeLimit: value out of range; unchanged\n"), 1) << out;
    EXPECT_EQ(CountOf(out, "info string error: option SyzygyProbeDepth: value out of range; unchanged\n"), 1) << out;
    EXPECT_EQ(CountOf(out, "info string error: option Syzygy50MoveRule: not 0 or 1; unchanged\n"), 1) << out;
    out = RunScript("option SyzygyProbeLimit=9\noption Syzygy50MoveRule=0\noption\nquit\n");
    EXPECT_EQ(CountOf(out, "Error (value out of range): option SyzygyProbeLimit=9\n"), 1) << out;
    EXPECT_EQ(CountOf(out, "Syzygy50MoveRule=false\n"), 1) << out;
}

// A directory of good tables beside a cut, a zeroed and a renamed one.
class SyzygyBadFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"KRvK.rtbw", "KRvK.rtbz", "KQvK.rtbz"})
            fs::copy_file(Tables + "/" + f, dir.Path() + "/" + f);
        std::string kpvk = FileText(Tables + "/KPvK.rtbw");
        std::ofstream(dir.Path() + "/KPvK.rtbw", std::ios::binary) << kpvk.substr(0, 5000);
        std::ofstream(dir.Path() + "/KQvK.rtbw", std::ios::binary) << std::string(272, '\0');
        std::ofstream(dir.Path() + "/KBvK.rtbw", std::ios::binary) << FileText(Tables + "/KNvK.rtbw");
    }
    std::string Refusals(const std::string& prefix) {
        const std::string d = dir.Path() + "/";
        return prefix + "Syzygy table " + d + "KBvK.rtbw refused: it holds the men of KNvK, not KBvK.\n" + prefix +
               "Syzygy table " + d + "KPvK.rtbw refused: cut short (5000 of the 7824 bytes its header gives).\n" +
               prefix + "Syzygy table " + d + "KQvK.rtbw refused: not a WDL table (its magic number is wrong).\n" +
               prefix + "Found 1 Syzygy tables of up to 3 men in " + dir.Path() + ".\n";
    }
    ScratchDirectory dir;
};

// Each bad file is refused with its fault, once; the engine plays on with
// the good table, in both protocols.
TEST_F(SyzygyBadFiles, AreRefusedAndPlayGoesOn) {
    KivSession uci;
    uci.Send("uci\nsetoption name SyzygyPath value " + dir.Path() + "\nposition fen 8/8/8/3k4/8/8/8/KQ6 w - - 0 1\n"
             "go depth 6\n");
    EXPECT_TRUE(uci.WaitFor(Refusals("info string "))) << uci.Output();
    EXPECT_TRUE(uci.WaitFor("bestmove ")) << uci.Output();
    uci.Send("quit\n");
    EXPECT_EQ(uci.Finish(), 0);

    KivSession xboard;
    xboard.Send("xboard\nprotover 2\negtpath syzygy " + dir.Path() + "\nnew\nsetboard 8/8/8/3k4/8/8/8/KR6 w - - 0 1\n"
                "sd 5\ngo\n");
    EXPECT_TRUE(xboard.WaitFor(Refusals("# "))) << xboard.Output();
    EXPECT_TRUE(xboard.WaitFor("move ")) << xboard.Output();
    xboard.Send("quit\n");
    EXPECT_EQ(xboard.Finish(), 0);
}

// A directory that does not exist and a path of 10,000 characters: one
// line each, the engine answering on.
TEST(SyzygySession, MissingAndLongPathsAreSaidOnce) {
    const std::string longPath = "/" + std::string(9999, 'd');
    KivSession uci;
    uci.Send("uci\nsetoption name SyzygyPath value /no/such/dir\nisready\n");
    EXPECT_TRUE(uci.WaitFor("info string Cannot read the Syzygy directory /no/such/dir (No such file or directory).\n"
                            "readyok\n"))
        << uci.Output();
    uci.Send("setoption name SyzygyPath value " + longPath + "\nisready\n");
    EXPECT_TRUE(uci.WaitFor("info string Cannot read the Syzygy directory /" + std::string(79, 'd') + "..." +
                            std::string(30, 'd') + " (10000 characters) (File name too long).\nreadyok\n"))
        << uci.Output().substr(0, 2000);
    uci.Send("position startpos\ngo depth 3\n");
    EXPECT_TRUE(uci.WaitFor("bestmove "));
    uci.Send("quit\n");
    EXPECT_EQ(uci.Finish(), 0);
    EXPECT_EQ(CountOf(uci.Output(), "Syzygy "), 2);

    // xboard and the console read lines of up to 1,022 characters: the rest
    // of the path is dropped, and what is left is said once.
    for (const std::string& start : {std::string("xboard\n"), std::string("")}) {
        std::string out = RunScript(start + "option SyzygyPath=" + longPath + "\nquit\n");
        EXPECT_EQ(CountOf(out, "Cannot read the Syzygy directory /ddd"), 1) << out.substr(0, 2000);
        EXPECT_EQ(CountOf(out, "Syzygy "), 1);
    }
}

// A path set while a search runs is taken once the search has ended: the
// search gives its move first, then the tables are loaded and said.
TEST(SyzygySession, APathSetDuringASearchTakesEffectAfterIt) {
    KivSession uci;
    uci.Send("uci\nsetoption name Threads value 3\nposition fen 8/8/8/3k4/8/8/2p5/KQ6 w - - 0 1\ngo infinite\n");
    // With helpers the master may take up iterations others finished.
    EXPECT_TRUE(uci.WaitFor("info depth ")) << uci.Output();
    uci.Send("setoption name SyzygyPath value " + Tables + "\nisready\n");
    EXPECT_TRUE(uci.WaitFor("bestmove ")) << uci.Output();
    EXPECT_TRUE(uci.WaitFor("info string " + Found + "readyok\n")) << uci.Output();
    uci.Send("quit\n");
    EXPECT_EQ(uci.Finish(), 0);

    // xboard's analysis goes on after the option, with the tables.
    KivSession xboard;
    xboard.Send("xboard\nprotover 2\npost\nsetboard 8/8/8/3k4/8/8/2p5/KQ6 w - - 0 1\nanalyze\n");
    EXPECT_TRUE(xboard.WaitFor("\n4 ")) << xboard.Output();
    xboard.Send("option SyzygyPath=" + Tables + "\n");
    EXPECT_TRUE(xboard.WaitFor("# " + Found)) << xboard.Output();
    EXPECT_TRUE(xboard.WaitFor("\n4 ")) << xboard.Output();
    xboard.Send("exit\nquit\n");
    EXPECT_EQ(xboard.Finish(), 0);
}

// The console sets up positions no game reaches (here the king of the side
// not to move in check); the probing library would end the process on
// one, and is never given it.
TEST(SyzygySession, AnImpossiblePositionIsNotProbed) {
    int status = -1;
    std::string out = RunScript("epd k7/8/1K6/8/8/8/8/7Q w - -\ngo\nquit\n", &status,
                                {.args = {"-syzygypath", Tables}});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(CountOf(out, Found), 1);
}

// Positions of five men reach the tables by captures: the hits, shown in
// the UCI lines and the console's statistics, rise as the search goes.
// Depth 7 shows thousands of hits and takes a few seconds even in a
// sanitizer build on a loaded machine (depth 9 took over 20 there).
TEST(SyzygySession, HitsRiseInASearchBeyondTheTables) {
    KivSession uci;
    uci.Send("uci\nsetoption name SyzygyPath value " + Tables + "\nposition fen 8/8/4k3/8/8/2r5/8/R3K2Q w - - 0 1\n"
             "go depth 7\n");
    ASSERT_TRUE(uci.WaitFor("bestmove ")) << uci.Output();
    std::vector<long long> seen;
    const std::string out = uci.Output();
    const std::regex hits(" tbhits (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), hits); it != std::sregex_iterator(); ++it)
        seen.push_back(std::stoll((*it)[1]));
    ASSERT_GE(seen.size(), 5u) << out;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 100);
    uci.Send("quit\n");
    EXPECT_EQ(uci.Finish(), 0);

    std::string console = RunScript("epd 8/8/4k3/8/8/2r5/8/R3K2Q w - -\nsd 7\ngo\nquit\n", nullptr,
                                    {.args = {"-syzygypath", Tables}});
    std::smatch statistics;
    ASSERT_TRUE(std::regex_search(console, statistics, std::regex("EGTB Hits/Probes = (\\d+)/(\\d+)"))) << console;
    EXPECT_GT(std::stoll(statistics[1]), 100);
}

}  // namespace
