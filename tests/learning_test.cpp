/*
 * Checks the three ways learning data is written: marks from a preference text into Learn.db, the
 * flattening of Book.db into Book2.db, and the results of saved games added to the book. Each test
 * writes small input files, runs the operation with its output captured, then reads the databases
 * back by the key of the position a move sequence reaches. Printed text is compared exactly in
 * most tests, so a change of wording or spacing breaks them.
 */
#include <gtest/gtest.h>

#include <string>

#include "book/bookbuild.h"
#include "database/keyvaluedb.h"
#include "book/bookrecord.h"
#include "book/flatten.h"
#include "book/learning.h"
#include "frontend/handlers.h"
#include "base/output.h"
#include "records_testing.h"

namespace {

class LearningTest : public ScratchDirTest {
protected:
    std::string Prefs(const std::string& text) {
        WriteFile("prefs.txt", text);
        return CaptureOutput([this] { LoadPreferences(databases.learn, "prefs.txt"); });
    }
    // Gives -1 when the position has no record, which keeps "nothing stored" apart from any stored
    // flags. A record that is found must also have value 0, as a mark sets flags and no score.
    int Flags(const std::string& moves) {
        LearnRecord record{-1, -1};
        if (!LearnLookup(databases.learn, KeyAfter(moves), &record)) return -1;
        EXPECT_EQ(record.value, 0);
        return record.flags;
    }
    // A book with one record per entry, reached in the given number of games.
    void WriteBook(const std::vector<std::pair<std::string, int>>& games) {
        int error = 0;
        KeyValueDb* db = OpenDatabase("Book.db", DbAccess::Create, 0, false, &error);
        ASSERT_NE(db, nullptr);
        for (const auto& [moves, count] : games) {
            unsigned char bytes[BookRecordSize];
            // Only the first field, the game count, is filled, since the flattening threshold is
            // compared with it.
            EncodeBookRecord({count, 0, 0, 0, 0}, bytes);
            ASSERT_EQ(PutRecord(db, KeyAfter(moves), bytes, BookRecordSize), 0);
        }
        CloseDatabase(db);
        // The fixture's own book handle is released too, so that the next use opens the file just
        // written.
        ReleaseDatabase(databases.book);
    }
    // Which of the positions Book2.db holds.
    std::string FlatHolds(const std::vector<std::string>& positions) {
        // The positions found are joined in the order asked for, so a test can compare one string.
        // A missing file gives its own text, distinct from the empty string of a file that holds
        // none of them.
        int error = 0;
        KeyValueDb* db = OpenDatabase("Book2.db", DbAccess::ReadOnly, 0, true, &error);
        if (!db) return "(no Book2.db)";
        std::string held;
        for (const std::string& moves : positions) {
            unsigned char bytes[BookRecordSize];
            if (GetRecord(db, KeyAfter(moves), bytes, BookRecordSize) == 0) held += "[" + moves + "]";
        }
        CloseDatabase(db);
        return held;
    }
};

TEST_F(LearningTest, MarkedMovesAreStoredUnderThePositionsTheyReach) {
    // The echo drops the marks and leaves a space after each move.
    EXPECT_EQ(Prefs("e4 e5 Nf3! Nc6?\n"), "e4 e5 Nf3 Nc6 \n");
    EXPECT_EQ(Flags("e4 e5 Nf3"), LearnPreferred);
    EXPECT_EQ(Flags("e4 e5 Nf3 Nc6"), LearnAvoided);
    EXPECT_EQ(Flags("e4"), -1);
    EXPECT_EQ(Flags("e4 e5"), -1);
}

TEST_F(LearningTest, AnUnparsableWordEndsItsLineOnly) {
    // The d4! after the bad word is never reached, so d4 stays unmarked. The second line shows
    // that tabs and a carriage return separate words and that c2c4 is echoed as c4.
    EXPECT_EQ(Prefs("e4 Xx9 d4!\n\td4\td5 c2c4?\r\n"), "e4 can't parse >Xx9<\n\nd4 d5 c4 \n");
    EXPECT_EQ(Flags("d4"), -1);
    EXPECT_EQ(Flags("d4 d5 c4"), LearnAvoided);
}

TEST_F(LearningTest, CommentLinesStoreNothing) {
    EXPECT_EQ(Prefs("# e4! d4?\n"), "");
    EXPECT_EQ(Flags("e4"), -1);
    EXPECT_EQ(Flags("d4"), -1);
}

TEST_F(LearningTest, MissingFileIsReported) {
    EXPECT_EQ(CaptureOutput([this] { LoadPreferences(databases.learn, "nope.txt"); }), "Can't open learn file nope.txt\n");
    EXPECT_EQ(CaptureOutput([] { Engine engine; HandlePrefs(engine, nullptr); }), "Can't open learn file \n");
}

TEST_F(LearningTest, PreferencesCanBeWrittenAfterLookupsOpenedTheFile) {
    Prefs("d4!\n");
    EXPECT_EQ(Flags("d4"), LearnPreferred);
    // The read handle is open now; the next load reopens the file for writing.
    EXPECT_EQ(Prefs("d4?\n"), "d4 \n");
    EXPECT_EQ(Flags("d4"), LearnAvoided);
}

TEST_F(LearningTest, AForeignLearnFileIsNoLearningAndRefusesWrites) {
    WriteFile("Learn.db", "this is not a database\n");
    EXPECT_EQ(Flags("e4"), -1);
    std::string text = Prefs("e4!\n");
    EXPECT_TRUE(text.starts_with("e4 PutLearnEntry failed: ")) << text;
    EXPECT_EQ(ReadFile("Learn.db"), "this is not a database\n");
}

TEST_F(LearningTest, FlatteningKeepsPositionsOfMoreThanThresholdGames) {
    WriteBook({{"e4", 1}, {"d4", 2}, {"c4", 5}, {"Nf3", 6}});
    const std::vector<std::string> all = {"e4", "d4", "c4", "Nf3"};
    std::string book = ReadFile("Book.db");
    // The comparison is strict: with threshold 1 the counts 2, 5 and 6 pass and 1 does not; with
    // threshold 5 only 6 does.
    EXPECT_EQ(CaptureOutput([this] { FlattenBook(databases.book, 1); }),
              "Flattening book with threshold 1\nRead 4 entries, wrote 3 entries\n");
    EXPECT_EQ(FlatHolds(all), "[d4][c4][Nf3]");
    // Each flattening writes a fresh file.
    EXPECT_EQ(CaptureOutput([this] { FlattenBook(databases.book, 5); }),
              "Flattening book with threshold 5\nRead 4 entries, wrote 1 entries\n");
    EXPECT_EQ(FlatHolds(all), "[Nf3]");
    EXPECT_EQ(ReadFile("Book.db"), book);
    EXPECT_FALSE(FileExists("Book2.db.new"));
}

TEST_F(LearningTest, FlattenCommandTakesAThresholdOfAtLeastOne) {
    WriteBook({{"e4", 1}, {"d4", 2}});
    EXPECT_EQ(CaptureOutput([] { Engine engine; HandleFlatten(engine, nullptr); }), "Usage: flatten <count>\n");
    // The first three arguments all end up as threshold 1, the same as the plain "1".
    char text[][8] = {"0", "-3", "abc", "1"};
    for (char* argument : text) {
        std::string out = CaptureOutput([argument] { Engine engine; HandleFlatten(engine, argument); });
        EXPECT_TRUE(out.starts_with("Flattening book with threshold 1\n")) << argument;
        EXPECT_EQ(FlatHolds({"e4", "d4"}), "[d4]");
    }
}

TEST_F(LearningTest, FlatteningWithoutABookDoesNothing) {
    EXPECT_EQ(CaptureOutput([this] { FlattenBook(databases.book, 1); }), "");
    EXPECT_FALSE(FileExists("Book2.db"));
}

class SaveFileLearningTest : public ScratchDirTest {
protected:
    BookRecord Record(const std::string& moves) {
        // Starting from -1 keeps a record the lookup did not fill from matching an expected count.
        BookRecord record{-1, -1, -1, -1, -1};
        BookLookup(databases.book, KeyAfter(moves), &record);
        return record;
    }
};

const char* WonGame = "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n";

TEST_F(SaveFileLearningTest, SaveFilesInARowAreLearnedAndDeleted) {
    WriteFile("save_000.pgn", WonGame);
    WriteFile("save_001.pgn", WonGame);
    // Number 002 is missing, so the run stops after 001 and this file stays.
    WriteFile("save_003.pgn", WonGame);
    std::string text = CaptureOutput([this] { LearnFromSaveFiles(databases); });
    EXPECT_EQ(text, "Book learning with save file save_000.pgn\nBook learning with save file save_001.pgn\n");
    EXPECT_FALSE(FileExists("save_000.pgn"));
    EXPECT_FALSE(FileExists("save_001.pgn"));
    EXPECT_TRUE(FileExists("save_003.pgn"));
    EXPECT_EQ(Record("e4").wins, 2);
    // Results are counted for the side that made the last move: White's win is a loss for the
    // position after e5.
    EXPECT_EQ(Record("e4 e5").losses, 2);
}

TEST_F(SaveFileLearningTest, ALoneFileAboveAGapIsLeftAlone) {
    WriteFile("save_001.pgn", WonGame);
    EXPECT_EQ(CaptureOutput([this] { LearnFromSaveFiles(databases); }), "");
    EXPECT_TRUE(FileExists("save_001.pgn"));
}

TEST_F(SaveFileLearningTest, AGameTheBookCannotTakeIsKept) {
    // The save file may only be deleted once its game is in the book, so here it must survive.
    WriteFile("Book.db", "not a database");
    WriteFile("save_000.pgn", WonGame);
    CaptureOutput([this] { LearnFromSaveFiles(databases); });
    EXPECT_TRUE(FileExists("save_000.pgn"));
    EXPECT_EQ(ReadFile("Book.db"), "not a database");
}

}  // namespace
