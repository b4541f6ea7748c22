// The database files against damage, a full disk, a kill in the middle of a
// rebuild and a second Kiv process in the same directory, through the real
// binary.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <string>

#include "../records_testing.h"
#include "book/bookrecord.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the binary in the test's scratch directory.
class DatabaseSafetyTest : public ScratchDirTest {
protected:
    std::string Run(const std::string& input, int* status = nullptr, KivOptions options = {}) {
        options.dir = Dir();
        if (options.scriptTimeoutMs < 120000) options.scriptTimeoutMs = 120000;
        return RunScript(input, status, options);
    }
};

// count random games of 30 plies, from seed on.
std::string RandomGames(uint64_t seed, int count, const char* result) {
    std::string pgn;
    for (int i = 0; i < count; i++) pgn += RandomPgnGame(seed + i, 30, result).pgn;
    return pgn;
}

TEST_F(DatabaseSafetyTest, DamagedDatabasesAreReportedOnceAndThePlayGoesOn) {
    WriteFile("eco.txt", "ECO C02 French Defense: Advance Variation\n1. e4 e6 2. e5 d5 3. d4\n"
                         "ECO B20 Sicilian Defense\n1. e4 c5\n");
    WriteFile("games.pgn", Game("[Result \"1-0\"]\n", "1. e4 e5 2. Nf3 Nc6 1-0") +
                               Game("[Result \"0-1\"]\n", "1. e4 c5 2. Nf3 0-1"));
    WriteFile("prefs.txt", "e4 e5 Nf3!\n");
    Run("eco eco.txt\nbookup games.pgn\nprefs prefs.txt\nquit\n");
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) DamageLeafPage(file);
    const std::string book = ReadFile("Book.db"), learn = ReadFile("Learn.db"), eco = ReadFile("Eco.db");

    int status = -1;
    std::string out = Run("level fixed/1\neasy\nbook\ne4\ne\nprefs prefs.txt\nbook\ne\nquit\n", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Contains(out, "\033[7mBlack(1): ")) << out;  // the engine answered the move
    EXPECT_TRUE(Contains(out, "I'll be back.")) << out;
    // Each file is reported the first time it is needed, and only then.
    EXPECT_EQ(CountOf(out, "Book.db is no usable database ("), 1) << out;
    EXPECT_EQ(CountOf(out, "Eco.db is no usable database ("), 1) << out;
    EXPECT_EQ(CountOf(out, "DB_VERIFY_BAD: Database verification failed"), 3) << out;
    EXPECT_EQ(CountOf(out, "Eco code is \n"), 2) << out;
    EXPECT_TRUE(Contains(out, "e4 e5 Nf3 PutLearnEntry failed: ")) << out;
    // Nothing is repaired or replaced behind the user's back (compared with ==:
    // a failure must not print the files).
    EXPECT_TRUE(ReadFile("Book.db") == book);
    EXPECT_TRUE(ReadFile("Learn.db") == learn);
    EXPECT_TRUE(ReadFile("Eco.db") == eco);
}

TEST_F(DatabaseSafetyTest, AFullDiskLeavesTheOldBookAndEcoDatabase) {
    WriteFirstMoveEco("first.eco");
    WriteFile("old.pgn", RandomGames(1, 2, "1-0"));
    Run("eco first.eco\nbookup old.pgn\nquit\n");
    const std::string book = ReadFile("Book.db"), eco = ReadFile("Eco.db");
    ASSERT_FALSE(book.empty());
    ASSERT_FALSE(eco.empty());

    // Room for the old files and the log, not for a book of 1,500 games or
    // for the whole ECO table.
    WriteFile("big.pgn", RandomGames(100, 1500, "0-1"));
    KivOptions limited;
    limited.fileSizeLimit = 200 << 10;
    std::string eco2 = std::string(KIV_SOURCE_DIR) + "/data/eco.txt";
    int status = -1;
    std::string out = Run("bookup big.pgn\neco " + eco2 + "\nbook\nquit\n", &status, limited);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Contains(out, "File too large")) << out;
    EXPECT_TRUE(Contains(out, "Book.db is left as it was.\n")) << out;
    EXPECT_TRUE(Contains(out, "Eco.db is left as it was.\n")) << out;
    EXPECT_FALSE(Contains(out, "ECO database created.")) << out;
    EXPECT_TRUE(ReadFile("Book.db") == book);
    EXPECT_TRUE(ReadFile("Eco.db") == eco);
    EXPECT_FALSE(FileExists("Book.db.new"));
    EXPECT_FALSE(FileExists("Eco.db.new"));
    // The old book still answers.
    BookRecord record{};
    EXPECT_TRUE(BookLookup(databases.book, KeyAfter(RandomPgnGame(1, 30, "1-0").prefixes[0]), &record));
}

TEST_F(DatabaseSafetyTest, AKilledPrefsRunLeavesLearnDbAsItWas) {
    WriteFile("small.txt", "e4! e5 Nf3?\n");
    Run("prefs small.txt\nquit\n");
    const std::string learn = ReadFile("Learn.db");
    ASSERT_FALSE(learn.empty());
    // Many lines, each marking the last move of a random game.
    std::string prefs;
    for (uint64_t seed = 0; seed < 20000; seed++) {
        std::string moves = RandomPgnGame(seed, 12, "*").prefixes.back();
        prefs += moves.substr(0, moves.size() - 1) + "!\n";
    }
    WriteFile("big.txt", prefs);
    for (int lines : {10, 2000, 8000}) {
        KivSession kiv({.dir = Dir()});
        kiv.Send("prefs big.txt\nquit\n");
        for (int i = 0; i < lines; i++) ASSERT_TRUE(kiv.WaitFor(" \n", 60000)) << "line " << i;
        ASSERT_TRUE(kiv.Kill()) << "the run ended before " << lines << " lines";
        EXPECT_TRUE(ReadFile("Learn.db") == learn) << "killed after " << lines << " lines";
    }
    LearnRecord record{};
    EXPECT_TRUE(LearnLookup(databases.learn, KeyAfter("e4"), &record));
    EXPECT_EQ(record.flags, LearnPreferred);
}

TEST_F(DatabaseSafetyTest, TwoBookBuildsAtOnceBothCount) {
    WriteFirstMoveEco("first.eco");
    Run("eco first.eco\nquit\n");
    const PlayedGame first = RandomPgnGame(1, 30, "1-0"), second = RandomPgnGame(2, 30, "0-1");
    WriteFile("a.pgn", first.pgn + RandomGames(10, 3000, "1/2-1/2"));
    WriteFile("b.pgn", second.pgn);
    KivSession a({.dir = Dir()});
    a.Send("bookup a.pgn\nquit\n");
    ASSERT_TRUE(a.WaitFor("Parsing PGN file a.pgn", 60000));
    int status = -1;
    std::string out = Run("bookup b.pgn\nquit\n", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(a.Finish(120000), 0);
    // The second waited for the first rather than build on the old book.
    EXPECT_TRUE(Contains(out, "Waiting for another Kiv process to finish writing its databases.\n")) << out;
    BookRecord record{};
    ASSERT_TRUE(BookLookup(databases.book, KeyAfter(first.prefixes[0]), &record));
    EXPECT_EQ(record.wins, 1);
    ASSERT_TRUE(BookLookup(databases.book, KeyAfter(second.prefixes[1]), &record));
    EXPECT_EQ(record.wins, 1);
}

}  // namespace
