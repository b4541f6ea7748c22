/*
 * Checks that ECO names built from a text file are found again by position. The tests write name
 * and move line pairs to eco.txt, build Eco.db from them, then ask either for one position's key
 * or for the code of a whole game. Both queries go through the fixture's own database handle, so a
 * test that swaps Eco.db by hand releases that handle first.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "records/eco.h"
#include "records_testing.h"

namespace {

class EcoTest : public ScratchDirTest {
protected:
    std::string Build(const std::string& text) {
        WriteFile("eco.txt", text);
        return CaptureOutput([this] { BuildEcoDatabase(databases.eco, "eco.txt"); });
    }
    // A null result becomes "(none)", because a std::string must not be built from a null pointer.
    std::string Lookup(const std::string& moves) {
        const char* text = EcoLookup(databases.eco, KeyAfter(moves));
        return text ? text : "(none)";
    }
    std::string GameCode(const std::string& moves, const char* fen = InitialFen) {
        Position* p = NewPosition(fen);
        PlaySan(p, moves);
        // The preset text survives when no position of the game is classified, which is how
        // callers recognise a miss.
        char buffer[EcoTextSize] = "(none)";
        GameEcoCode(databases.eco, p, buffer);
        FreePosition(p);
        return buffer;
    }
};

TEST_F(EcoTest, BuildsOneEntryPerLinePairAndPrintsADotForEach) {
    EXPECT_EQ(Build("ECO B20 Sicilian Defense\n1. e4 c5\nECO C20 King's Pawn Game\n1. e4 e5\n"),
              "..\nECO database created.\n");
    EXPECT_EQ(Lookup("e4 c5"), "B20 Sicilian Defense");
    EXPECT_EQ(Lookup("e4 e5"), "C20 King's Pawn Game");
    // Only the position at the end of a move line gets an entry, not those passed on the way.
    EXPECT_EQ(Lookup("e4"), "(none)");
}

TEST_F(EcoTest, TranspositionsFindTheSameEntryAndTheLaterOneWins) {
    Build("ECO C44 First Order\n1. e4 e5 2. Nf3 Nc6\nECO C44 Second Order\n1. Nf3 Nc6 2. e4 e5\n");
    EXPECT_EQ(Lookup("e4 e5 Nf3 Nc6"), "C44 Second Order");
    EXPECT_EQ(Lookup("Nf3 Nc6 e4 e5"), "C44 Second Order");
}

TEST_F(EcoTest, NameLineIsCutAtABracketOrTheLineEndAndMovesSkipWhatIsNotLegal) {
    std::string longName(200, 'x');
    // In the third pair Xx9 and e4e5 are skipped, so the entry belongs to the position after f4
    // Nf6. The last name has no move line at all and must not end up on the initial position.
    Build("[ECO \"A00 Bracketed\"]\n1. a3\n"
          "ECO\tA01 Tabbed\r\n1.\tb3\r\n"
          "ECO A02 " + longName + "\n1. f4 Xx9 e4e5 Nf6\n"
          "ECO\n1. h3\n"
          "ECO A03 Dangling name\n");
    EXPECT_EQ(Lookup("a3"), "\"A00 Bracketed\"");
    EXPECT_EQ(Lookup("b3"), "A01 Tabbed");
    // Of the EcoTextSize bytes, one goes to the terminating null and four to "A02 ", which leaves
    // the rest for the name.
    EXPECT_EQ(Lookup("f4 Nf6"), "A02 " + longName.substr(0, EcoTextSize - 1 - 4));
    // A name line without a name stores nothing; its move line is still used up.
    EXPECT_EQ(Lookup("h3"), "(none)");
    EXPECT_EQ(Lookup(""), "(none)");
}

TEST_F(EcoTest, GameCodeIsThatOfTheDeepestClassifiedPosition) {
    Build("ECO B20 Sicilian Defense\n1. e4 c5\nECO B27 Sicilian Defense: Hyperaccelerated\n1. e4 c5 2. Nf3 g6\n"
          "ECO A00 Start\n\n");
    // The last three moves reach no entry, so the one after g6 stands; in the next game Nc6 leaves
    // the book and the code falls back to the position after c5.
    EXPECT_EQ(GameCode("e4 c5 Nf3 g6 a3 a6 h3"), "B27 Sicilian Defense: Hyperaccelerated");
    EXPECT_EQ(GameCode("e4 c5 Nf3 Nc6"), "B20 Sicilian Defense");
    // The entry with an empty move line names the initial position.
    EXPECT_EQ(GameCode(""), "A00 Start");
    EXPECT_EQ(GameCode("d4 d5"), "A00 Start");
    // This game starts after d4, so it never contains the initial position and A00 cannot apply.
    EXPECT_EQ(GameCode("d5", "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -"), "(none)");
}

TEST_F(EcoTest, UnreadableTextKeepsTheOldDatabase) {
    Build("ECO B20 Sicilian Defense\n1. e4 c5\n");
    std::string before = ReadFile("Eco.db");
    EXPECT_EQ(CaptureOutput([this] { BuildEcoDatabase(databases.eco, "missing.txt"); }), "Can\u00b4t open file missing.txt\n");
    EXPECT_EQ(CaptureOutput([this] { BuildEcoDatabase(databases.eco, nullptr); }), "Can\u00b4t open file \n");
    EXPECT_EQ(ReadFile("Eco.db"), before);
    EXPECT_EQ(Lookup("e4 c5"), "B20 Sicilian Defense");
}

TEST_F(EcoTest, ARebuildReplacesTheOldEntriesAndLookupsSeeTheNewFile) {
    Build("ECO B20 Sicilian Defense\n1. e4 c5\n");
    // This lookup uses the old file before the rebuild, so the later ones would expose a stale
    // handle.
    EXPECT_EQ(Lookup("e4 c5"), "B20 Sicilian Defense");
    Build("ECO C20 King's Pawn Game\n1. e4 e5\n");
    EXPECT_EQ(Lookup("e4 c5"), "(none)");
    EXPECT_EQ(Lookup("e4 e5"), "C20 King's Pawn Game");
    EXPECT_FALSE(FileExists("Eco.db.new"));
}

TEST_F(EcoTest, MissingEmptyOrForeignDatabaseFindsNothing) {
    EXPECT_EQ(Lookup(""), "(none)");
    const std::string foreign[] = {"", "not a database at all\n", std::string(16384, '\x55')};
    for (const std::string& contents : foreign) {
        // Without the release, the lookup could still answer from the file of the previous round.
        ReleaseDatabase(databases.eco);
        WriteFile("Eco.db", contents);
        EXPECT_EQ(Lookup(""), "(none)");
        EXPECT_EQ(GameCode("e4 c5"), "(none)");
    }
}

TEST_F(EcoTest, AFileThatAppearsAfterAFailedLookupIsFound) {
    Build("ECO B20 Sicilian Defense\n1. e4 c5\n");
    ReleaseDatabase(databases.eco);
    ASSERT_EQ(rename("Eco.db", "kept.db"), 0);
    // The miss must not be remembered, since the same handle has to find the file once it is back.
    EXPECT_EQ(Lookup("e4 c5"), "(none)");
    ASSERT_EQ(rename("kept.db", "Eco.db"), 0);
    EXPECT_EQ(Lookup("e4 c5"), "B20 Sicilian Defense");
}

// The handles are the engine's: an engine made in another directory reads
// that directory's file, not the one an earlier engine has open.
TEST_F(EcoTest, AFreshEngineReadsTheFileOfTheDirectoryItWorksIn) {
    ASSERT_EQ(mkdir("other", 0755), 0);
    ASSERT_EQ(chdir("other"), 0);
    Build("ECO B21 Other Name\n1. e4 c5\n");
    ASSERT_EQ(chdir(".."), 0);
    Build("ECO B20 Sicilian Defense\n1. e4 c5\n");
    const uint64_t key = KeyAfter("e4 c5");
    Engine first;
    const char* text = EcoLookup(first.databases.eco, key);
    EXPECT_STREQ(text ? text : "(none)", "B20 Sicilian Defense");
    ASSERT_EQ(chdir("other"), 0);
    Engine second;
    // The first engine is still alive here, so the same key gives two names only if each engine
    // has its own handle.
    text = EcoLookup(second.databases.eco, key);
    EXPECT_STREQ(text ? text : "(none)", "B21 Other Name");
    ASSERT_EQ(chdir(".."), 0);
}

}  // namespace
