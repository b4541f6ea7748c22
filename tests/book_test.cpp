/*
 * Checks the opening book from PGN text to the move played. Tests fill Book.db either by building
 * it from games or by writing records directly, then look records up, list them, or choose moves
 * under fixed random seeds. Positions are named by the SAN moves that reach them, and KeyAfter
 * turns those moves into the database key. The fixture's database handles are shared by the
 * helpers and the code under test, so a handle is released before the file beneath it is replaced.
 * Later tests feed in damaged or foreign files and expect the engine to go on without a book.
 */
#include <gtest/gtest.h>

#include <db.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "board/keys.h"
#include "board/movegen.h"
#include "book/bookbuild.h"
#include "book/bookmisses.h"
#include "database/keyvaluedb.h"
#include "book/bookprobe.h"
#include "book/bookrecord.h"
#include "book/flatten.h"
#include "book/learning.h"
#include "book/polyglot.h"
#include "records_testing.h"

// Found by argument lookup, so outside the anonymous namespace.
bool operator==(const BookRecord& a, const BookRecord& b) {
    return a.wins == b.wins && a.losses == b.losses && a.draws == b.draws && a.eloSum == b.eloSum &&
           a.eloCount == b.eloCount;
}

// Prints the five numbers in the order of the brace initialisers used below, so a failed
// comparison can be read directly against the expected record.
std::ostream& operator<<(std::ostream& out, const BookRecord& r) {
    return out << "{" << r.wins << ", " << r.losses << ", " << r.draws << ", " << r.eloSum << ", " << r.eloCount
               << "}";
}

namespace {

// The helpers reach the files through the same databases object that the probing and building code
// receives, so a test sees what the engine would see.
class BookTest : public ScratchDirTest {
protected:
    // Writes the records straight into Book.db, keyed by the positions the moves reach.
    void WriteBook(const std::vector<std::pair<std::string, BookRecord>>& records) {
        int error = 0;
        KeyValueDb* db = OpenDatabase("Book.db", DbAccess::Create, 0, false, &error);
        // An ASSERT in a helper returns from the helper only: the test itself goes on, and its
        // later checks then fail for want of records.
        ASSERT_NE(db, nullptr) << DatabaseError(error);
        for (const auto& [moves, record] : records) {
            unsigned char bytes[BookRecordSize];
            EncodeBookRecord(record, bytes);
            ASSERT_EQ(PutRecord(db, KeyAfter(moves), bytes, BookRecordSize), 0);
        }
        CloseDatabase(db);
        // Lets go of the handle that earlier probes may have opened, so that the next lookup works
        // on the file just written.
        ReleaseDatabase(databases.book);
    }
    BookRecord Record(const std::string& moves) {
        // No real record holds -1 here, so if the lookup leaves the record untouched, the
        // comparison with an expected record fails instead of passing by accident.
        BookRecord record{-1, -1, -1, -1, -1};
        BookLookup(databases.book, KeyAfter(moves), &record);
        return record;
    }
    bool InBook(const std::string& moves) {
        BookRecord record;
        return BookLookup(databases.book, KeyAfter(moves), &record);
    }
    // Walks the whole file with a cursor and counts what it yields; -1 means the file could not be
    // opened, which keeps that case apart from an empty book.
    static int CountRecords(const char* file) {
        int error = 0;
        KeyValueDb* db = OpenDatabase(file, DbAccess::ReadOnly, 0, true, &error);
        if (!db) return -1;
        DbCursor* cursor = OpenCursor(db, &error);
        int count = 0;
        uint64_t key;
        unsigned char bytes[BookRecordSize];
        while (NextRecord(cursor, &key, bytes, BookRecordSize)) count++;
        CloseCursor(cursor);
        CloseDatabase(db);
        return count;
    }
    // Returns what the build printed, so a test can check the progress text as well as the
    // records. Each call replaces games.pgn, but Book.db stays and is added to.
    std::string Build(const std::string& pgn, int level = 0) {
        WriteFile("games.pgn", pgn);
        return CaptureOutput([this, level] { BuildBook(databases, "games.pgn", level); });
    }
    // Must run before the Build that is to use the classified positions; its own output is
    // dropped.
    void BuildEco(const std::string& text) {
        WriteFile("eco.txt", text);
        CaptureOutput([this] { BuildEcoDatabase(databases.eco, "eco.txt"); });
    }
    // Plays the moves on a game from the initial position instead of setting up the final
    // position, so the listing also sees the game's history, on which the repetition rule depends.
    std::string Show(const std::string& moves) {
        Position* p = NewPosition(InitialFen);
        PlaySan(p, moves);
        std::string text = CaptureOutput([this, p] { ShowBookMoves(databases, p); });
        FreePosition(p);
        return text;
    }
};

TEST_F(BookTest, CountsEachPositionFromTheMoversView) {
    std::string text = Build(Game("[Result \"1-0\"]\n[WhiteElo \"2400\"]\n", "1. e4 e5 2. Nf3 1-0") +
                             Game("[Result \"0-1\"]\n[BlackElo \"2200\"]\n", "1. e4 e5 2. d4 0-1"));
    EXPECT_EQ(text, "   Parsing PGN file games.pgn. '.'= 100 Games\n(2)\n");
    // White won one game and lost the other; only the first gives a WhiteElo, so the rating sum is
    // 2400 from one game.
    EXPECT_EQ(Record("e4"), (BookRecord{1, 1, 0, 2400, 1}));
    // The mover is now Black, so the same two games count the other way round: the 0-1 game is the
    // win, and the rating comes from its BlackElo of 2200.
    EXPECT_EQ(Record("e4 e5"), (BookRecord{1, 1, 0, 2200, 1}));
    EXPECT_EQ(Record("e4 e5 Nf3"), (BookRecord{1, 0, 0, 2400, 1}));
    EXPECT_EQ(Record("e4 e5 d4"), (BookRecord{0, 1, 0, 0, 0}));
    // The initial position is reached by no move, so there is no mover to count it for.
    EXPECT_FALSE(InBook(""));
}

// Chess960 games (also Kiv's own, autosaved and learned at the next start)
// add nothing, even from the standard array; other variants neither.
TEST_F(BookTest, GamesOfOtherVariantsStayOut) {
    // HAha names the castling rooks by file, yet the array is the standard one: were this game
    // counted, its e4 would land on the same key as in ordinary chess.
    const std::string fen = "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1\"]\n";
    std::string text = Build(Game("[Result \"1-0\"]\n[Variant \"Chess960\"]\n" + fen, "1. e4 e5 1-0") +
                             Game("[Result \"1-0\"]\n[Variant \"fischerandom\"]\n", "1. c4 1-0") +
                             Game("[Result \"1-0\"]\n[Variant \"Crazyhouse\"]\n", "1. Nf3 1-0") +
                             Game("[Result \"0-1\"]\n[Variant \"Standard\"]\n", "1. d4 0-1"));
    // Only the game tagged Standard is counted, so that tag must not keep a game out as the other
    // variant names do.
    EXPECT_EQ(text, "   Parsing PGN file games.pgn. '.'= 100 Games\n(1)\n");
    EXPECT_FALSE(InBook("e4"));
    EXPECT_FALSE(InBook("c4"));
    EXPECT_FALSE(InBook("Nf3"));
    EXPECT_EQ(Record("d4"), (BookRecord{0, 1, 0, 0, 0}));
}

// Nor does a Chess960 game play or list book moves, Book.db or Polyglot.
TEST_F(BookTest, AChess960GameHasNoBookMoves) {
    WriteBook({{"e4", {5, 0, 0, 0, 0}}});
    Position* standard = NewPosition(InitialFen);
    Position* chess960 = NewPosition(InitialFen, true);
    PolyglotBook none;
    // The default Polyglot book offers nothing, so this move comes from Book.db. It shows that the
    // 0 below is due to the Chess960 position and not to an empty book.
    EXPECT_NE(ChooseOpeningMove(none, databases, standard), 0);
    EXPECT_EQ(ChooseOpeningMove(none, databases, chess960), 0);
    EXPECT_EQ(CaptureOutput([&] { ShowOpeningMoves(none, databases, chess960); }), "No book in Chess960 games.\n");
    FreePosition(standard);
    FreePosition(chess960);
}

TEST_F(BookTest, OnlyDecidedAndDrawnGamesCount) {
    std::string text = Build(Game("[Result \"*\"]\n", "1. e4 *") + Game("[Event \"no result\"]\n", "1. d4 1-0") +
                             Game("[Result \"1/2-1/2\"]\n", "1. c4 1/2-1/2") + Game("[Result \"1-0\"]\n", "1. e4 xx Nf3! e5 1-0"));
    // Two of four games count. The Result tag decides, so the d4 game without one is left out
    // although its moves end in 1-0. In the last game, xx and Nf3, which Black cannot play, are
    // passed over and e5 is taken as Black's reply.
    EXPECT_EQ(text, "   Parsing PGN file games.pgn. '.'= 100 Games\n(2)\n");
    EXPECT_EQ(Record("c4"), (BookRecord{0, 0, 1, 0, 0}));
    EXPECT_EQ(Record("e4"), (BookRecord{1, 0, 0, 0, 0}));
    EXPECT_EQ(Record("e4 e5"), (BookRecord{0, 1, 0, 0, 0}));
    EXPECT_FALSE(InBook("d4"));
}

TEST_F(BookTest, HeaderAndCountGoOutAtTheGivenLevel) {
    // At level 0 the same build prints its header and count; at 9 it prints nothing but still
    // stores the game.
    EXPECT_EQ(Build(Game("[Result \"1-0\"]\n", "1. e4 1-0"), 9), "");
    EXPECT_EQ(Record("e4"), (BookRecord{1, 0, 0, 0, 0}));
}

TEST_F(BookTest, WithoutEcoOnlyTheFirstTwentyPositionsOfTheFileAreStored) {
    PlayedGame first = RandomPgnGame(7, 30, "1-0");
    PlayedGame second = RandomPgnGame(8, 30, "0-1");
    ASSERT_EQ(first.prefixes.size(), 30u);
    Build(first.pgn + second.pgn);
    // Indexes 0 to 19 are the first twenty positions; the other ten of this game are past the
    // limit.
    for (int ply = 0; ply < 30; ply++) EXPECT_EQ(InBook(first.prefixes[ply]), ply < 20) << ply;
    // The limit runs on across games: the first game has used it up, so even the first move of the
    // second is not stored.
    EXPECT_FALSE(InBook(second.prefixes[0]));
    EXPECT_EQ(CountRecords("Book.db"), 20);
}

TEST_F(BookTest, PositionsTheEcoDatabaseKnowsRestartTheOpeningPhase) {
    PlayedGame game = RandomPgnGame(11, 60, "1/2-1/2");
    ASSERT_EQ(game.prefixes.size(), 60u);
    // Ply 30 (index 29) is a classified position.
    BuildEco("ECO X00 Middle\n" + game.prefixes[29] + "\n");
    Build(game.pgn);
    // Plies 1 to 20 are stored as the start of the file, 21 to 29 are not. The classified ply 30
    // opens a new stretch of itself and twenty more, up to 50, and 51 to 60 are out again.
    for (int ply = 1; ply <= 60; ply++)
        EXPECT_EQ(InBook(game.prefixes[ply - 1]), ply <= 20 || (ply >= 30 && ply <= 50)) << ply;
}

TEST_F(BookTest, EveryHundredGamesADotAndEverySevenThousandACountAndAMerge) {
    // Makes e4 a classified position, so that each game restarts the opening phase. Without it the
    // twenty-position limit would cut the count long before 7001.
    BuildEco("ECO C20 King's Pawn\n1. e4\n");
    std::string pgn;
    // One game more than a merge takes, so the last, incomplete batch must be merged at the end of
    // the file too.
    for (int i = 0; i < GamesPerMerge + 1; i++) pgn += "[Result \"1-0\"]\n\n1. e4 1-0\n\n";
    std::string text = Build(pgn);
    EXPECT_EQ(text, "   Parsing PGN file games.pgn. '.'= 100 Games\n" + std::string(70, '.') + "(7000)\n(7001)\n");
    EXPECT_EQ(Record("e4"), (BookRecord{GamesPerMerge + 1, 0, 0, 0, 0}));
}

TEST_F(BookTest, ABuildAddsToTheBookThatIsThere) {
    Build(Game("[Result \"1-0\"]\n[WhiteElo \"2500\"]\n", "1. e4 1-0"));
    Build(Game("[Result \"0-1\"]\n[WhiteElo \"2300\"]\n", "1. e4 0-1"));
    // The second game adds to the first record: one win and one loss, and 2500 + 2300 = 4800 from
    // two ratings.
    EXPECT_EQ(Record("e4"), (BookRecord{1, 1, 0, 4800, 2}));
    // A finished build must not leave its working copy beside the book.
    EXPECT_FALSE(FileExists("Book.db.new"));
}

TEST_F(BookTest, AnUnreadablePgnFileLeavesTheBook) {
    Build(Game("[Result \"1-0\"]\n", "1. e4 1-0"));
    std::string before = ReadFile("Book.db");
    EXPECT_EQ(CaptureOutput([this] { BuildBook(databases, "missing.pgn", 0); }), "Can't open bookfile.\n");
    EXPECT_EQ(CaptureOutput([this] { BuildBook(databases, nullptr, 0); }), "Can't open bookfile.\n");
    EXPECT_EQ(ReadFile("Book.db"), before);
}

TEST_F(BookTest, AMergeTheBookCannotTakeIsReported) {
    // The book must exist before it can be opened read-only, and read-only is what makes the merge
    // fail below.
    WriteBook({{"d4", {1, 0, 0, 0, 0}}});
    int error = 0;
    KeyValueDb* book = OpenDatabase("Book.db", DbAccess::ReadOnly, 0, true, &error);
    ASSERT_NE(book, nullptr);
    KeyValueDb* temp = CreateTempDatabase();
    AddGameResult(temp, KeyAfter("e4"), 1, 0);
    bool merged = true;
    std::string text = CaptureOutput([&] { merged = MergeIntoBook(temp, book); });
    EXPECT_FALSE(merged);
    // Only the start is compared, since the rest is the database's own error text.
    EXPECT_TRUE(text.starts_with("Problem storing data: ")) << text;
    CloseDatabase(temp);
    CloseDatabase(book);
}

TEST_F(BookTest, RatingSumsStopBeforeTheyOverflow) {
    // The sum is 2500 x 1717984 = 4294960000, only 7295 below the largest unsigned 32-bit value.
    // Adding 9999 would wrap, so the rating and its count both stay as they are, which keeps the
    // average right, while the win still counts. The cast is needed because the field is signed.
    WriteBook({{"e4", {5, 0, 0, int32_t(4294960000u), 1717984}}});
    Build(Game("[Result \"1-0\"]\n[WhiteElo \"9999\"]\n", "1. e4 1-0"));
    EXPECT_EQ(Record("e4"), (BookRecord{6, 0, 0, int32_t(4294960000u), 1717984}));
}

TEST_F(BookTest, FilesHoldLittleEndianKeysAndTwentyByteRecords) {
    Build(Game("[Result \"1-0\"]\n[WhiteElo \"2500\"]\n", "1. e4 1-0"));
    // Reads the file with Berkeley DB itself, not the project's wrapper, so a matching mistake in
    // the wrapper's reading and writing cannot hide a change of format.
    DB* db = nullptr;
    ASSERT_EQ(db_create(&db, nullptr, 0), 0);
    ASSERT_EQ(db->open(db, nullptr, "Book.db", nullptr, DB_BTREE, DB_RDONLY, 0), 0);
    DBC* cursor = nullptr;
    ASSERT_EQ(db->cursor(db, nullptr, &cursor, 0), 0);
    DBT key, data;
    // Berkeley DB requires unused DBT fields to be zero; stray flags would change how it returns
    // the data.
    memset(&key, 0, sizeof key);
    memset(&data, 0, sizeof data);
    ASSERT_EQ(cursor->get(cursor, &key, &data, DB_NEXT), 0);
    uint64_t expected = KeyAfter("e4");
    ASSERT_EQ(key.size, 8u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(static_cast<unsigned char*>(key.data)[i], (expected >> (8 * i)) & 0xFF);
    // Five little-endian 32-bit numbers: one win, no losses, no draws, the sum 2500 = 0x09C4
    // stored as C4 09, and one rating.
    const unsigned char record[20] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC4, 0x09, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(data.size, 20u);
    EXPECT_EQ(memcmp(data.data, record, 20), 0);
    // The build stored a single position, so a second step finds the end.
    EXPECT_EQ(cursor->get(cursor, &key, &data, DB_NEXT), DB_NOTFOUND);
    cursor->close(cursor);
    db->close(db, 0);
}

// --- probing ---

TEST_F(BookTest, OneWonGameGivesItsMoveWhateverTheDraw) {
    Build(Game("[Result \"1-0\"]\n", "1. e4 e5 1-0"));
    Position* p = NewPosition(InitialFen);
    int e4 = ParseSAN("e4", p);
    for (uint64_t seed = 0; seed < 50; seed++) {
        SeedRandom(seed);
        EXPECT_EQ(ChooseBookMove(databases, p), e4) << seed;
    }
    // Probing must hand the position back as it was, both in ply and in key.
    EXPECT_EQ(p->Ply, 0);
    EXPECT_EQ(p->HashKey, KeyAfter(""));
    FreePosition(p);
    EXPECT_EQ(Show(""), "\tmove    count  win loss draw av. elo prop\n"
                        "\t   e4       1 100%   0%   0%     0 100\n\n");
}

TEST_F(BookTest, ListsCandidatesByGamesWithStatisticsAndChances) {
    WriteBook({{"Nf3", {3, 0, 0, 0, 0}},
               {"c4", {0, 6, 4, 0, 0}},
               {"e4", {30, 20, 50, 250000, 100}},
               {"d4", {10, 5, 5, 0, 0}}});
    // The chances follow rating x (2 x wins + draws), with 2000 for a missing rating: e4 has 2500
    // x 110 = 275000 and d4 2000 x 25 = 50000, so 85 and 15 percent. c4 has no wins, and Nf3 has
    // just 3 of the 133 games, under a sixteenth, so neither gets a chance.
    EXPECT_EQ(Show(""),
              "\tmove    count  win loss draw av. elo prop\n"
              "\t   e4     100  30%  20%  50%  2500  85\n"
              "\t   d4      20  50%  25%  25%     0  15\n"
              "\t   c4      10   0%  60%  40%     0   0\n"
              "\t  Nf3       3 100%   0%   0%     0   0\n"
              "\n");
}

// The weights of the candidates of the initial position, by SAN.
std::map<std::string, double> Weights(Databases& databases) {
    Position* p = NewPosition(InitialFen);
    int moves[MaxBookCandidates];
    BookCandidate candidates[MaxBookCandidates];
    double weights[MaxBookCandidates];
    int count = 0;
    // Moves, candidates and weights are parallel arrays. Sorting reorders moves and candidates
    // together, and the weights are worked out after it, so index i means the same move in all
    // three.
    CollectBookMoves(databases, p, &count, moves, candidates);
    SortBookMoves(moves, count, candidates);
    BookWeights(candidates, weights, count);
    std::map<std::string, double> result;
    for (int i = 0; i < count; i++) result[MoveToSAN(p, moves[i])] = weights[i];
    FreePosition(p);
    return result;
}

TEST_F(BookTest, MovesWithAtMostASixteenthOfTheGamesGetNoChance) {
    struct Case {
        int major, minor;
        bool minorPlayable;
    } cases[] = {{94, 6, false}, {75, 5, false}, {93, 7, true}};
    // The share must be above 1/16, or 6.25 percent: 6 of 100 is below it, 5 of 80 is exactly on
    // it and still gets nothing, and 7 of 100 passes.
    for (const Case& c : cases) {
        WriteBook({{"e4", {c.major, 0, 0, 0, 0}}, {"d4", {c.minor, 0, 0, 0, 0}}});
        std::map<std::string, double> weights = Weights(databases);
        EXPECT_EQ(weights["d4"] > 0, c.minorPlayable) << c.minor << " of " << c.major + c.minor;
        // The chances are shared out among the playable moves alone, so when d4 drops out e4 takes
        // the whole.
        EXPECT_DOUBLE_EQ(weights["e4"] + weights["d4"], 1.0);
        std::remove("Book.db");
    }
}

TEST_F(BookTest, WeightGrowsWithWinsDrawsAndRating) {
    // The games number 10, 15 and 30 of 55, all well above a sixteenth, so c4, the most played,
    // loses its chance only through having no wins.
    WriteBook({{"e4", {10, 0, 0, 20000, 10}}, {"d4", {5, 0, 10, 0, 0}}, {"c4", {0, 20, 10, 0, 0}}});
    std::map<std::string, double> weights = Weights(databases);
    // 2000 x 20 against 2000 (no rating) x 20; no wins, no chance.
    EXPECT_DOUBLE_EQ(weights["e4"], 0.5);
    EXPECT_DOUBLE_EQ(weights["d4"], 0.5);
    EXPECT_EQ(weights["c4"], 0.0);
}

TEST_F(BookTest, PreferredMovesCountDoubleAndAvoidedOnesAreNeverPlayed) {
    WriteBook({{"e4", {12, 0, 0, 0, 0}}, {"d4", {11, 0, 0, 0, 0}}, {"c4", {10, 0, 0, 0, 0}}});
    PutLearnEntry(databases.learn, KeyAfter("d4"), 0, LearnPreferred);
    PutLearnEntry(databases.learn, KeyAfter("c4"), 0, LearnAvoided);
    PutLearnEntry(databases.learn, KeyAfter("a3"), 0, LearnPreferred);
    ReleaseDatabase(databases.learn);
    std::map<std::string, double> weights = Weights(databases);
    EXPECT_EQ(weights.size(), 3u) << "a learn record without a book record is no candidate";
    // 2000 x 24 against 2 x 2000 x 22.
    EXPECT_DOUBLE_EQ(weights["e4"], 48000.0 / 136000);
    // The doubled weight of d4 is 88000; c4 adds nothing to the total, which is 48000 + 88000 =
    // 136000.
    EXPECT_DOUBLE_EQ(weights["d4"], 88000.0 / 136000);
    EXPECT_EQ(weights["c4"], 0.0);
    EXPECT_EQ(Show(""),
              "\tmove    count  win loss draw av. elo prop\n"
              "\t   e4      12 100%   0%   0%     0  35\n"
              "\t   d4!     11 100%   0%   0%     0  65\n"
              "\t   c4?     10 100%   0%   0%     0   0\n"
              "\n");
    Position* p = NewPosition(InitialFen);
    int c4 = ParseSAN("c4", p);
    for (uint64_t seed = 0; seed < 200; seed++) {
        SeedRandom(seed);
        EXPECT_NE(ChooseBookMove(databases, p), c4);
    }
    FreePosition(p);
}

TEST_F(BookTest, EqualCountsKeepTheLegalMoveOrder) {
    WriteBook({{"h3", {4, 0, 0, 0, 0}}, {"a3", {4, 0, 0, 0, 0}}, {"Nc3", {4, 0, 0, 0, 0}}, {"e4", {9, 0, 0, 0, 0}}});
    Position* p = NewPosition(InitialFen);
    int legal[MaxMoves];
    int legalCount = GenLegal(p, legal);
    // The order is taken from the move generator, not written down here, so the test checks that
    // sorting keeps it whatever that order is.
    std::vector<int> expectedTail;
    for (int i = 0; i < legalCount; i++) {
        std::string san = MoveToSAN(p, legal[i]);
        if (san == "h3" || san == "a3" || san == "Nc3") expectedTail.push_back(legal[i]);
    }
    int moves[MaxBookCandidates];
    BookCandidate candidates[MaxBookCandidates];
    int count = 0;
    CollectBookMoves(databases, p, &count, moves, candidates);
    SortBookMoves(moves, count, candidates);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(moves[0], ParseSAN("e4", p));
    EXPECT_EQ(std::vector<int>(moves + 1, moves + 4), expectedTail);
    FreePosition(p);
}

TEST_F(BookTest, AMoveThatRepeatsAGamePositionIsNotOffered) {
    // After 1.Nf3 Nf6 2.Ng1, Black's Ng8 would bring back the initial position.
    WriteBook({{"Nf3 Nf6 Ng1 Ng8", {5, 0, 0, 0, 0}}, {"Nf3 Nf6 Ng1 Nc6", {1, 0, 0, 0, 0}}});
    Position* game = NewPosition(InitialFen);
    PlaySan(game, "Nf3 Nf6 Ng1");
    int expected = ParseSAN("Nc6", game);
    // Ng8 has five times the wins of Nc6, so if it were on offer, twenty draws would almost surely
    // pick it at least once.
    for (uint64_t seed = 0; seed < 20; seed++) {
        SeedRandom(seed);
        EXPECT_EQ(ChooseBookMove(databases, game), expected);
    }
    // The same position set up from text has no history to repeat.
    Position* setUp = NewPosition("rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    // With equal keys both positions find the same book records, so the difference in the listings
    // can only come from the game's history.
    EXPECT_EQ(setUp->HashKey, game->HashKey);
    EXPECT_NE(Show("Nf3 Nf6 Ng1").find("Nc6"), std::string::npos);
    std::string listed = CaptureOutput([this, setUp] { ShowBookMoves(databases, setUp); });
    EXPECT_NE(listed.find("Ng8"), std::string::npos);
    EXPECT_EQ(Show("Nf3 Nf6 Ng1").find("Ng8"), std::string::npos);
    FreePosition(setUp);
    FreePosition(game);
}

TEST_F(BookTest, ChoicesFollowTheWeights) {
    WriteBook({{"e4", {30, 0, 0, 0, 0}}, {"d4", {10, 0, 0, 0, 0}}});
    Position* p = NewPosition(InitialFen);
    int e4 = ParseSAN("e4", p);
    SeedRandom(4242);
    int e4Count = 0;
    constexpr int Draws = 4000;
    // The weights stand as 60 to 20, so e4 is due three quarters of the draws. Over 4000 draws the
    // standard deviation is about 0.007, which leaves the margin of 0.03 more than four of them
    // wide.
    for (int i = 0; i < Draws; i++) e4Count += ChooseBookMove(databases, p) == e4;
    EXPECT_NEAR(e4Count / double(Draws), 0.75, 0.03);
    FreePosition(p);
}

TEST_F(BookTest, NoUsableMoveGivesNone) {
    Position* p = NewPosition(InitialFen);
    EXPECT_EQ(ChooseBookMove(databases, p), 0);
    // A book that has the position but no win for any move must answer like a missing one: 0, no
    // move.
    WriteBook({{"e4", {0, 3, 1, 0, 0}}});
    EXPECT_EQ(ChooseBookMove(databases, p), 0);
    FreePosition(p);
}

TEST_F(BookTest, MissingEmptyTruncatedOrForeignBookIsNoBook) {
    const std::string header = "\tmove    count  win loss draw av. elo prop\n\n";
    EXPECT_EQ(Show(""), header);
    Build(Game("[Result \"1-0\"]\n", "1. e4 1-0"));
    std::string good = ReadFile("Book.db");
    // An empty file, plain text, the first half of a good book, its first 4096 bytes, and zeros of
    // the same length.
    const std::string broken[] = {"", "[Event \"not a database\"]\n", good.substr(0, good.size() / 2),
                                  good.substr(0, 4096), std::string(good.size(), '\0')};
    for (const std::string& contents : broken) {
        // The handle goes first, or the probe could still be answered from the good book opened
        // before.
        ReleaseDatabase(databases.book);
        WriteFile("Book.db", contents);
        Position* p = NewPosition(InitialFen);
        EXPECT_EQ(ChooseBookMove(databases, p), 0);
        FreePosition(p);
        EXPECT_EQ(Show(""), header);
        EXPECT_EQ(CaptureOutput([this] { FlattenBook(databases.book, 1); }), "");
    }
}

TEST_F(BookTest, BuildingOnAForeignBookIsRefusedAndLeavesIt) {
    WriteFile("games.pgn", Game("[Result \"1-0\"]\n", "1. e4 1-0"));
    WriteFile("Book.db", "[Event \"not a database\"]\n");
    std::string text = CaptureOutput([this] { BuildBook(databases, "games.pgn", 0); });
    EXPECT_TRUE(text.starts_with("   Parsing PGN file games.pgn. '.'= 100 Games\nCan't open database: ")) << text;
    // The foreign file must keep its contents, since the user may have given the name Book.db to
    // something else.
    EXPECT_EQ(ReadFile("Book.db"), "[Event \"not a database\"]\n");
    EXPECT_FALSE(FileExists("Book.db.new"));
    // An empty file holds nothing to lose: the build starts a new book in it.
    WriteFile("Book.db", "");
    CaptureOutput([this] { BuildBook(databases, "games.pgn", 0); });
    EXPECT_EQ(Record("e4"), (BookRecord{1, 0, 0, 0, 0}));
}

TEST_F(BookTest, ABookThatIsNoRegularFileIsRefusedWithoutReadingIt) {
    WriteFile("games.pgn", Game("[Result \"1-0\"]\n", "1. e4 1-0"));
    // Reading /dev/zero never comes to an end, and opening a pipe without a writer blocks, so a
    // check that opened or read either one first would hang the test.
    ASSERT_EQ(symlink("/dev/zero", "Book.db"), 0);
    ASSERT_EQ(mkfifo("Learn.db", 0644), 0);
    Position* p = NewPosition(InitialFen);
    EXPECT_EQ(ChooseBookMove(databases, p), 0);
    FreePosition(p);
    std::string text = CaptureOutput([this] { BuildBook(databases, "games.pgn", 0); });
    EXPECT_NE(text.find("Can't open database: Invalid argument\n"), std::string::npos) << text;
    EXPECT_EQ(CaptureOutput([this] { PutLearnEntry(databases.learn, 1, 0, LearnPreferred); }), "PutLearnEntry failed: Invalid argument\n");
}

// The library's verifier itself crashes on this damage (a double free); it
// runs in a child process, so the engine only learns that the file is bad,
// and says so the first time the book is asked.
TEST_F(BookTest, ADamagedBookIsRefusedOnceWithoutHarmToTheEngine) {
    Build(Game("[Result \"1-0\"]\n", "1. e4 e5 2. Nf3 1-0"));
    // Closes the book before its bytes are changed on disk, so that the next open meets the
    // damage.
    ReleaseDatabase(databases.book);
    DamageLeafPage("Book.db");
    int error = 0;
    EXPECT_EQ(OpenDatabase("Book.db", DbAccess::ReadOnly, 0, true, &error), nullptr);
    EXPECT_EQ(error, DB_VERIFY_BAD);
    std::string text = CaptureOutput([this] {
        Position* p = NewPosition(InitialFen);
        EXPECT_EQ(ChooseBookMove(databases, p), 0);
        EXPECT_EQ(ChooseBookMove(databases, p), 0);
        FreePosition(p);
    });
    // Two probes but one message: the refusal is remembered, so the user is not told again at each
    // move.
    EXPECT_EQ(text, std::string("Book.db is no usable database (") + DatabaseError(DB_VERIFY_BAD) +
                        "); going on without it.\n");
}

TEST_F(BookTest, DamagedBookNeverBreaksProbingFlatteningOrBuilding) {
    // A book of some size: every position of a few hundred short games.
    std::vector<std::pair<std::string, BookRecord>> records;
    // Up to 3600 positions, enough to spread the book over many pages, so that random damage
    // strikes different parts of its structure.
    for (uint64_t seed = 0; seed < 300; seed++) {
        PlayedGame game = RandomPgnGame(1000 + seed, 12, "1-0");
        for (const std::string& prefix : game.prefixes) records.push_back({prefix, {1, 2, 3, 2400, 1}});
    }
    records.push_back({"e4", {10, 0, 0, 0, 0}});
    WriteBook(records);
    std::string good = ReadFile("Book.db");
    WriteFile("games.pgn", Game("[Result \"1-0\"]\n", "1. e4 e5 1-0"));
    // A fixed seed repeats the same damage on each run, so a failing round can be found again by
    // its number.
    std::mt19937 random(99);
    for (int round = 0; round < 25; round++) {
        std::string damaged = good;
        // Every third round cuts the file short at a random length; the others overwrite 1 to 40
        // random bytes and keep the length.
        if (round % 3 == 0) {
            damaged.resize(random() % good.size());
        } else {
            int count = 1 + random() % 40;
            for (int i = 0; i < count; i++) damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        ReleaseDatabase(databases.book);
        WriteFile("Book.db", damaged);
        // Each round runs in a child, so that a crash is reported as such; the
        // child leaves with _exit, past the leak check, since the library's
        // verifier leaks on some damaged files.
        pid_t child = fork();
        if (child == 0) {
            if (!freopen("/dev/null", "w", stdout)) _exit(4);
            Position* p = NewPosition(InitialFen);
            int move = ChooseBookMove(databases, p);
            int legal[MaxMoves];
            int legalCount = GenLegal(p, legal);
            // The exit status tells the parent what went wrong: 2 for a move that is not legal
            // here, 3 for a failed build that changed the file, 4 when the output could not be
            // redirected. A move of 0 is fine, as the book may be refused.
            if (move && std::find(legal, legal + legalCount, move) == legal + legalCount) _exit(2);
            ShowBookMoves(databases, p);
            FreePosition(p);
            FlattenBook(databases.book, 1);
            // A build may succeed on a file whose damage does no harm, and then changes it
            // rightly; only a build that reports failure must leave the bytes alone.
            if (!BuildBook(databases, "games.pgn", 0) && ReadFile("Book.db") != damaged) _exit(3);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has not exited normally, so a crash fails here as well as a
        // nonzero status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", status " << status;
    }
}

}  // namespace

// A side asks the book until it has had three turns in a row without a book
// move; a book move starts its count again; a set-up game never asks.
TEST_F(BookTest, TheBookRestsForASideAfterThreeMissesInARow) {
    WriteBook({{"e4", {5, 0, 0, 0, 0}}});
    Position* start = NewPosition(InitialFen);
    // White is to move here as in the initial position, so both count for the same side, but the
    // book holds nothing for it.
    Position* elsewhere = NewPosition("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -");
    const int e4 = ParseSAN("e4", start);
    BookMisses misses = BookMisses::FromStart();
    PolyglotBook none;  // the engine plays from Book.db
    const struct {
        Position* p;
        int move;  // what the book answers, 0 when it is not asked or has nothing
    } turns[] = {
        {elsewhere, 0}, {elsewhere, 0}, {start, e4},  // a hit ends the run of two misses
        {elsewhere, 0}, {elsewhere, 0}, {start, e4},  // two again: still asked
        {elsewhere, 0}, {elsewhere, 0}, {elsewhere, 0}, {start, 0},  // three in a row: resting
    };
    // The run of misses goes 1, 2, back to 0 at the hit, 1, 2, 0, then 1, 2, 3. The last turn gets
    // 0 although the book has e4 for that position, because White no longer asks.
    for (const auto& t : turns) EXPECT_EQ(AskBook(misses, none, databases, t.p), t.move);
    EXPECT_FALSE(misses.MayAsk(White));
    // The misses are counted by side: Black has had no turn, so its count is untouched.
    EXPECT_TRUE(misses.MayAsk(Black));
    BookMisses setUp = BookMisses::SetUp();
    // This position does have a book move, so the 0 shows that a set-up game does not ask at all.
    EXPECT_EQ(AskBook(setUp, none, databases, start), 0);
    FreePosition(start);
    FreePosition(elsewhere);
}
