// Play at a set strength through the real binary: the UCI options as
// lichess-bot and the interfaces send them, an Elo out of range, the pause
// before a weaker level's answer and its end by stop or a ponder hit, the
// seed, the xboard options, the configuration keys and the console command.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "strength/level.h"

namespace {

long long Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const std::string Range = "(" + std::to_string(MinElo) + " to " + std::to_string(MaxElo) + ")";

TEST(StrengthUci, TakesTheOptionsAsLichessBotSendsThem) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1350\n"
             "setoption name Strength Seed value 3\nuci\n");
    EXPECT_TRUE(kiv.WaitFor("option name UCI_LimitStrength type check default true\n"
                            "option name UCI_Elo type spin default 1350 min " +
                            std::to_string(MinElo) + " max " + std::to_string(MaxElo) +
                            "\noption name Strength Seed type spin default 3 min 0 max 2147483647\nuciok\n"))
        << kiv.Output();
    // Beyond the range: the nearest end, said so; no number: refused.
    kiv.Send("setoption name UCI_Elo value 5000\nisready\n");
    EXPECT_TRUE(kiv.WaitFor("info string UCI_Elo 5000 is out of range " + Range + "; using " +
                            std::to_string(MaxElo) + ".\nreadyok\n"));
    kiv.Send("setoption name uci_elo value -20\nisready\n");
    EXPECT_TRUE(kiv.WaitFor("info string UCI_Elo -20 is out of range " + Range + "; using " +
                            std::to_string(MinElo) + ".\nreadyok\n"));
    kiv.Send("setoption name UCI_Elo value strong\nisready\n");
    EXPECT_TRUE(kiv.WaitFor("info string error: option UCI_Elo: not a number; unchanged\nreadyok\n"));
    // Play goes on, at the lowest level.
    kiv.Send("position startpos moves e2e4\ngo wtime 2000 btime 2000\n");
    EXPECT_FALSE(kiv.WaitForPattern("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?\n", 10000).empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(StrengthUci, AWeakerLevelTakesAShareOfItsTimeAndStopsAtOnce) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + std::to_string(MinElo) +
             "\nisready\n");
    ASSERT_TRUE(kiv.WaitFor("readyok\n"));
    // Two minutes on the clock give a target of more than a second and a
    // half; the lowest level takes at least a sixth of it, while its search
    // needs a few milliseconds.
    long long start = Now();
    kiv.Send("position startpos\ngo wtime 120000 btime 120000\n");
    ASSERT_FALSE(kiv.WaitForPattern("bestmove \\S+", 10000).empty());
    EXPECT_GE(Now() - start, 250);
    // A stop ends the pause.
    kiv.Send("position startpos moves d2d4\ngo wtime 120000 btime 120000\n");
    ASSERT_TRUE(kiv.WaitFor("info nodes "));
    start = Now();
    kiv.Send("stop\n");
    ASSERT_FALSE(kiv.WaitForPattern("bestmove \\S+", 5000).empty());
    EXPECT_LT(Now() - start, 1000);
    // Pondering waits for the hit, then for its share of the time.
    kiv.Send("position startpos moves d2d4 d7d5\ngo ponder wtime 120000 btime 120000\n");
    ASSERT_TRUE(kiv.WaitFor("info nodes "));
    EXPECT_TRUE(kiv.WaitForPattern("bestmove", 500).empty());
    start = Now();
    kiv.Send("ponderhit\n");
    ASSERT_FALSE(kiv.WaitForPattern("bestmove \\S+", 10000).empty());
    EXPECT_GE(Now() - start, 200);
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

// The moves of a fresh engine at the lowest level in a few positions.
std::vector<std::string> LowestLevelMoves(int seed) {
    KivSession kiv;
    kiv.Send("uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " +
             std::to_string(MinElo) + "\nsetoption name Strength Seed value " + std::to_string(seed) + "\n");
    std::vector<std::string> moves;
    for (const char* position : {"startpos", "startpos moves e2e4", "startpos moves d2d4 g8f6", "startpos moves c2c4",
                                 "startpos moves g1f3 d7d5", "startpos moves e2e4 c7c5"}) {
        kiv.Send(std::string("position ") + position + "\ngo movetime 300\n");
        std::string best = kiv.WaitForPattern("bestmove \\S+", 10000);
        EXPECT_FALSE(best.empty());
        moves.push_back(best);
    }
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    return moves;
}

TEST(StrengthUci, TheSeedFixesTheChoicesAndNoSeedVariesThem) {
    EXPECT_EQ(LowestLevelMoves(5), LowestLevelMoves(5));
    // Without a seed each run draws its own: six near-equal choices in a
    // row come out the same in two runs only by a rare chance.
    EXPECT_NE(LowestLevelMoves(0), LowestLevelMoves(0));
}

TEST(StrengthXboard, OffersTheOptionsAndPlaysAtTheLevel) {
    KivSession kiv;
    kiv.Send("xboard\nprotover 2\n");
    ASSERT_TRUE(kiv.WaitFor("feature option=\"UCI_LimitStrength -check 0\"\n"
                            "feature option=\"UCI_Elo -spin " +
                            std::to_string(DefaultElo) + " " + std::to_string(MinElo) + " " + std::to_string(MaxElo) +
                            "\"\nfeature option=\"Strength Seed -spin 0 0 2147483647\"\n"));
    kiv.Send("option UCI_LimitStrength=1\noption UCI_Elo=9000\nping 1\n");
    EXPECT_TRUE(kiv.WaitFor("# UCI_Elo 9000 is out of range " + Range + "; using " + std::to_string(MaxElo) +
                            ".\npong 1\n"));
    kiv.Send("option UCI_Elo=1000\nnew\nlevel 0 1 0\ne4\n");
    EXPECT_FALSE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n", 10000).empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(StrengthConsole, TheCommandAndTheConfigurationKeysSetTheLevel) {
    std::string out = AfterStartup(RunScript("strength\nstrength 1200 7\nstrength\nstrength 99999\nstrength x\n"
                                             "strength off\n"));
    EXPECT_NE(out.find("Strength: full\nWhite(1): Strength: 1200 Elo, seed 7\nWhite(1): Strength: 1200 Elo, seed 7\n"
                       "White(1): UCI_Elo 99999 is out of range " +
                       Range + "; using " + std::to_string(MaxElo) + ".\nStrength: " + std::to_string(MaxElo) +
                       " Elo, seed 7\nWhite(1): Usage: strength [off | ELO [SEED]] (ELO from " +
                       std::to_string(MinElo) + " to " + std::to_string(MaxElo) +
                       ")\nWhite(1): Strength: full\n"),
              std::string::npos)
        << out;
    KivOptions withFile;
    withFile.files = {{".kivrc", "limitstrength=true\nelo=1100\nstrengthseed=4\n"}};
    EXPECT_NE(RunScript("strength\n", nullptr, withFile).find("Strength: 1100 Elo, seed 4\n"), std::string::npos);
    withFile.files = {{".kivrc", "elo=abc\nlimitstrength=maybe\n"}};
    out = RunScript("strength\n", nullptr, withFile);
    EXPECT_NE(out.find("Can't take the setting elo=abc (not a number); keeping it as it was.\n"
                       "Can't take the setting limitstrength=maybe (not 0 or 1); keeping it as it was.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Strength: full\n"), std::string::npos);
}

}  // namespace
