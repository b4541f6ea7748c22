#include <gtest/gtest.h>

#include <string>

#include "../kiv_process.h"
#include "../records_testing.h"

namespace {

// Runs the binary in the test's scratch directory.
class RecordsSessionTest : public ScratchDirTest {
protected:
    KivRun Run(const std::string& input) {
        KivRun run = RunKiv(input, "", Dir());
        EXPECT_EQ(run.File("stderr.txt"), "");
        return run;
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(RecordsSessionTest, ASavedGameLoadsBackInAFreshProcess) {
    KivRun first = Run("force\ne4\nc5\nNf3\nd6\nname Hans\nsave game.pgn\nquit\n");
    ASSERT_EQ(first.status, 0);
    std::string saved = ReadFile("game.pgn");
    EXPECT_TRUE(Contains(saved, "[White \"Hans\"]\n[Black \"Kiv 0.8.7b\"]\n[Result \"*\"]\n\n1. e4 c5 2. Nf3 d6 \n*\n"))
        << saved;
    KivRun second = Run("load game.pgn\nname Hans\nsave again.pgn\nquit\n");
    ASSERT_EQ(second.status, 0);
    EXPECT_TRUE(Contains(second.output, "White(3): ")) << second.output;
    EXPECT_EQ(WithoutClock(ReadFile("again.pgn")), WithoutClock(saved));
}

TEST_F(RecordsSessionTest, CommandsWithoutTheirArgumentPrintTheirUsage) {
    KivRun run = Run("save\nload\nflatten\nbookup\nprefs\neco\nquit\n");
    EXPECT_TRUE(Contains(run.output, "Usage: save <filename>\n"));
    EXPECT_TRUE(Contains(run.output, "Usage: load <filename>\n"));
    EXPECT_TRUE(Contains(run.output, "Usage: flatten <count>\n"));
    EXPECT_TRUE(Contains(run.output, "Can't open bookfile.\n"));
    EXPECT_TRUE(Contains(run.output, "Can't open learn file \n"));
    EXPECT_TRUE(Contains(run.output, "Can\u00b4t open file \n"));
}

TEST_F(RecordsSessionTest, EcoCodesNameTheOpeningAndTranspositions) {
    std::string eco = std::string(KIV_SOURCE_DIR) + "/data/eco.txt";
    KivRun run = Run("eco " + eco + "\nforce\ne4\nc5\ne\nNf3\ne\nnew\nforce\nNf3\nc5\ne4\ne\nnew\ne\nquit\n");
    EXPECT_TRUE(Contains(run.output, "\nECO database created.\n"));
    size_t sicilian = run.output.find("Eco code is B20 Sicilian Defense\n");
    size_t main = run.output.find("Eco code is B27 Sicilian Defense\n", sicilian);
    size_t transposed = run.output.find("Eco code is B27 Sicilian Defense\n", main + 1);
    size_t none = run.output.find("Eco code is \n", transposed);
    EXPECT_NE(none, std::string::npos) << run.output;
}

TEST_F(RecordsSessionTest, BookListsTheMovesOfTheGamesItWasBuiltFrom) {
    std::string pgn;
    for (int i = 0; i < 3; i++) pgn += "[Result \"1-0\"]\n[WhiteElo \"2600\"]\n\n1. e4 e5 1-0\n\n";
    pgn += "[Result \"1-0\"]\n[WhiteElo \"2500\"]\n\n1. d4 d5 1-0\n\n";
    WriteFile("games.pgn", pgn);
    KivRun run = Run("bookup games.pgn\nbook\nforce\ne4\nbk\nquit\n");
    EXPECT_TRUE(Contains(run.output, "   Parsing PGN file games.pgn. '.'= 100 Games\n(4)\n"));
    EXPECT_TRUE(Contains(run.output,
                         "\tmove    count  win loss draw av. elo prop\n"
                         "\t   e4       3 100%   0%   0%  2600  76\n"
                         "\t   d4       1 100%   0%   0%  2500  24\n\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "\t   e5       3   0% 100%   0%     0   0\n")) << run.output;
}

TEST_F(RecordsSessionTest, SavedGamesAreLearnedAtTheNextStart) {
    KivRun first = Run("force\nf3\ne5\ng4\nQh4\nsave save_000.pgn\nquit\n");
    EXPECT_TRUE(Contains(first.output, "0-1 {Black mates}\n"));
    std::string saved = ReadFile("save_000.pgn");
    EXPECT_TRUE(Contains(saved, "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# \n0-1 {Black mates}\n\n")) << saved;
    KivRun second = Run("book\nquit\n");
    EXPECT_TRUE(Contains(second.output, "Book learning with save file save_000.pgn\n"));
    EXPECT_FALSE(FileExists("save_000.pgn"));
    EXPECT_TRUE(Contains(second.output, "\t   f3       1   0% 100%   0%     0   0\n")) << second.output;
    // The parsing messages of learning go to the log only.
    EXPECT_FALSE(Contains(second.output, "Parsing PGN file"));
    EXPECT_TRUE(Contains(ReadFile("Kiv.log"), "   Parsing PGN file save_000.pgn. '.'= 100 Games\n(1)\n"));
}

TEST_F(RecordsSessionTest, AutosavedGamesAreLearnedAtTheNextStartAndEachGameGetsItsOwnFile) {
    WriteFile(".kivrc", "autosave=true\n");
    Run("force\nf3\ne5\ng4\nQh4\nnew\nforce\nd4\nquit\n");
    EXPECT_TRUE(Contains(ReadFile("save_000.pgn"), "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# \n0-1 {Black mates}\n\n"));
    EXPECT_TRUE(Contains(ReadFile("save_001.pgn"), "[Result \"*\"]\n\n1. d4 \n*\n\n"));
    KivRun second = Run("book\nquit\n");
    EXPECT_TRUE(Contains(second.output, "Book learning with save file save_000.pgn\n"
                                        "Book learning with save file save_001.pgn\n"));
    EXPECT_FALSE(FileExists("save_000.pgn"));
    EXPECT_FALSE(FileExists("save_001.pgn"));
    // The unfinished game counts for nothing; the mate is in the book.
    EXPECT_TRUE(Contains(second.output, "\tmove    count  win loss draw av. elo prop\n"
                                        "\t   f3       1   0% 100%   0%     0   0\n\n"))
        << second.output;
}

TEST_F(RecordsSessionTest, ForeignDatabaseFilesGiveMessagesOrNoBookButNeverACrash) {
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) WriteFile(file, "rubbish, not a database\n");
    WriteFile("games.pgn", "[Result \"1-0\"]\n\n1. e4 1-0\n");
    WriteFile("prefs.txt", "e4!\n");
    KivRun run = Run("book\ne\nbookup games.pgn\nprefs prefs.txt\nflatten 1\nforce\ne4\nsave g.pgn\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.output, "\tmove    count  win loss draw av. elo prop\n\n"));
    EXPECT_TRUE(Contains(run.output, "Eco code is \n"));
    EXPECT_TRUE(Contains(run.output, "Can't open database: "));
    EXPECT_TRUE(Contains(run.output, "e4 PutLearnEntry failed: "));
    EXPECT_FALSE(Contains(ReadFile("g.pgn"), "[ECO"));
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) EXPECT_EQ(ReadFile(file), "rubbish, not a database\n");
}

}  // namespace
