/*
 * Drives the real binary with scripts of console commands and checks the text it prints and the
 * files it leaves in the scratch directory. A run is a whole process from start to quit, so what a
 * second run knows of the first has come through files: saved games, the book, the ECO database.
 * Expected output is compared with its tabs, blanks and line ends, so a change of layout fails
 * here too. The order of the commands matters, since later ones work on the game and files the
 * earlier ones left.
 */
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <string>

#include "../records_testing.h"

namespace {

// Runs the binary in the test's scratch directory.
class RecordsSessionTest : public ScratchDirTest {
protected:
    // Every run in this fixture must also leave stderr.txt empty. The check is an EXPECT because
    // ASSERT macros return without a value and cannot stand in a function that returns the output.
    std::string Run(const std::string& input, int* status = nullptr) {
        std::string output = RunScript(input, status, {.dir = Dir()});
        EXPECT_EQ(ReadFile("stderr.txt"), "");
        return output;
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The second run gets the moves from game.pgn alone. Its prompt White(3) shows that all four
// half-moves were replayed, and its own save must equal the first but for what WithoutClock takes
// out.
TEST_F(RecordsSessionTest, ASavedGameLoadsBackInAFreshProcess) {
    int status = -1;
    Run("force\ne4\nc5\nNf3\nd6\nname Hans\nsave game.pgn\nquit\n", &status);
    ASSERT_EQ(status, 0);
    std::string saved = ReadFile("game.pgn");
    EXPECT_TRUE(Contains(saved, "[White \"Hans\"]\n[Black \"Kiv 0.8.7b\"]\n[Result \"*\"]\n\n1. e4 c5 2. Nf3 d6 \n*\n"))
        << saved;
    status = -1;
    std::string second = Run("load game.pgn\nname Hans\nsave again.pgn\nquit\n", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Contains(second, "White(3): ")) << second;
    EXPECT_EQ(WithoutClock(ReadFile("again.pgn")), WithoutClock(saved));
}

// Three commands answer with a usage line; bookup, prefs and eco instead report a file they can't
// open.
TEST_F(RecordsSessionTest, CommandsWithoutTheirArgumentPrintTheirUsage) {
    std::string run = Run("save\nload\nflatten\nbookup\nprefs\neco\nquit\n");
    EXPECT_TRUE(Contains(run, "Usage: save <filename>\n"));
    EXPECT_TRUE(Contains(run, "Usage: load <filename>\n"));
    EXPECT_TRUE(Contains(run, "Usage: flatten <count>\n"));
    EXPECT_TRUE(Contains(run, "Can't open bookfile.\n"));
    EXPECT_TRUE(Contains(run, "Can't open learn file \n"));
    EXPECT_TRUE(Contains(run, "Can\u00b4t open file \n"));
}

TEST_F(RecordsSessionTest, EcoCodesNameTheOpeningAndTranspositions) {
    std::string eco = std::string(KIV_SOURCE_DIR) + "/data/eco.txt";
    std::string run = Run("eco " + eco + "\nforce\ne4\nc5\ne\nNf3\ne\nnew\nforce\nNf3\nc5\ne4\ne\nnew\ne\nquit\n");
    EXPECT_TRUE(Contains(run, "\nECO database created.\n"));
    // The script asks for the code four times: after 1. e4 c5 (B20), after 2. Nf3 (B27), after 1.
    // Nf3 c5 2. e4, which reaches the same position in another order, and after new, where the
    // code is empty.
    size_t sicilian = run.find("Eco code is B20 Sicilian Defense\n");
    size_t main = run.find("Eco code is B27 Sicilian Defense\n", sicilian);
    size_t transposed = run.find("Eco code is B27 Sicilian Defense\n", main + 1);
    size_t none = run.find("Eco code is \n", transposed);
    EXPECT_NE(none, std::string::npos) << run;
}

// The position after 1.e4 e6 2.e5 d5 3.d4 has one key whether its game was
// played from the start or set up before 3.d4 with the en-passant square d6.
TEST_F(RecordsSessionTest, TheOpeningIsNamedAfterASetUpWithAnEnPassantSquare) {
    WriteFile("eco.txt", "ECO C02 French Defense: Advance Variation\n1. e4 e6 2. e5 d5 3. d4\n");
    std::string run = Run("eco eco.txt\nforce\ne4\ne6\ne5\nd5\nd4\ne\n"
                          "epd rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3\nforce\nd4\ne\nquit\n");
    size_t played = run.find("Eco code is C02 French Defense: Advance Variation\n");
    ASSERT_NE(played, std::string::npos) << run;
    // The search starts behind the first hit, so this one must come from the game that was set up.
    EXPECT_NE(run.find("Eco code is C02 French Defense: Advance Variation\n", played + 1), std::string::npos) << run;
}

TEST_F(RecordsSessionTest, BookListsTheMovesOfTheGamesItWasBuiltFrom) {
    std::string pgn;
    for (int i = 0; i < 3; i++) pgn += "[Result \"1-0\"]\n[WhiteElo \"2600\"]\n\n1. e4 e5 1-0\n\n";
    pgn += "[Result \"1-0\"]\n[WhiteElo \"2500\"]\n\n1. d4 d5 1-0\n\n";
    WriteFile("games.pgn", pgn);
    std::string run = Run("bookup games.pgn\nbook\nforce\ne4\nbk\nquit\n");
    // The (4) counts all games of the file, three with e4 and one with d4.
    EXPECT_TRUE(Contains(run, "   Parsing PGN file games.pgn. '.'= 100 Games\n(4)\n"));
    EXPECT_TRUE(Contains(run,
                         "\tmove    count  win loss draw av. elo prop\n"
                         "\t   e4       3 100%   0%   0%  2600  76\n"
                         "\t   d4       1 100%   0%   0%  2500  24\n\n"))
        << run;
    // The percentages are those of the side to move: three wins for White are 100% losses for e5.
    // The games carry no Elo for Black, and that column shows 0.
    EXPECT_TRUE(Contains(run, "\t   e5       3   0% 100%   0%     0   0\n")) << run;
}

TEST_F(RecordsSessionTest, SavedGamesAreLearnedAtTheNextStart) {
    // Fool's mate ends the game, and the file name is one that the next start picks up by itself.
    std::string first = Run("force\nf3\ne5\ng4\nQh4\nsave save_000.pgn\nquit\n");
    EXPECT_TRUE(Contains(first, "0-1 {Black mates}\n"));
    std::string saved = ReadFile("save_000.pgn");
    EXPECT_TRUE(Contains(saved, "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# \n0-1 {Black mates}\n\n")) << saved;
    std::string second = Run("book\nquit\n");
    EXPECT_TRUE(Contains(second, "Book learning with save file save_000.pgn\n"));
    // A learned file is removed, so a further start cannot count the same game twice.
    EXPECT_FALSE(FileExists("save_000.pgn"));
    EXPECT_TRUE(Contains(second, "\t   f3       1   0% 100%   0%     0   0\n")) << second;
    // The parsing messages of learning go to the log only.
    EXPECT_FALSE(Contains(second, "Parsing PGN file"));
    EXPECT_TRUE(Contains(ReadFile("Kiv.log"), "   Parsing PGN file save_000.pgn. '.'= 100 Games\n(1)\n"));
}

TEST_F(RecordsSessionTest, AutosavedGamesAreLearnedAtTheNextStartAndEachGameGetsItsOwnFile) {
    WriteFile(".kivrc", "autosave=true\n");
    // The command new starts a second game, which goes to save_001.pgn and leaves the finished one
    // in save_000.pgn.
    Run("force\nf3\ne5\ng4\nQh4\nnew\nforce\nd4\nquit\n");
    EXPECT_TRUE(Contains(ReadFile("save_000.pgn"), "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# \n0-1 {Black mates}\n\n"));
    EXPECT_TRUE(Contains(ReadFile("save_001.pgn"), "[Result \"*\"]\n\n1. d4 \n*\n\n"));
    std::string second = Run("book\nquit\n");
    EXPECT_TRUE(Contains(second, "Book learning with save file save_000.pgn\n"
                                        "Book learning with save file save_001.pgn\n"));
    EXPECT_FALSE(FileExists("save_000.pgn"));
    EXPECT_FALSE(FileExists("save_001.pgn"));
    // The unfinished game counts for nothing; the mate is in the book.
    EXPECT_TRUE(Contains(second, "\tmove    count  win loss draw av. elo prop\n"
                                        "\t   f3       1   0% 100%   0%     0   0\n\n"))
        << second;
}

TEST_F(RecordsSessionTest, ForeignDatabaseFilesGiveMessagesOrNoBookButNeverACrash) {
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) WriteFile(file, "rubbish, not a database\n");
    WriteFile("games.pgn", "[Result \"1-0\"]\n\n1. e4 1-0\n");
    WriteFile("prefs.txt", "e4!\n");
    int status = -1;
    // The script uses each of the three files at least once, both for lookups and for writes.
    std::string run = Run("book\ne\nbookup games.pgn\nprefs prefs.txt\nflatten 1\nforce\ne4\nsave g.pgn\nquit\n", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Contains(run, "\tmove    count  win loss draw av. elo prop\n\n"));
    EXPECT_TRUE(Contains(run, "Eco code is \n"));
    EXPECT_TRUE(Contains(run, "Can't open database: "));
    EXPECT_TRUE(Contains(run, "e4 PutLearnEntry failed: "));
    EXPECT_FALSE(Contains(ReadFile("g.pgn"), "[ECO"));
    // The failed writes must leave the foreign files byte for byte as they were.
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) EXPECT_EQ(ReadFile(file), "rubbish, not a database\n");
}

}  // namespace
