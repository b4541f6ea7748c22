// Polyglot books: the key against the format's published examples and
// against books Polyglot itself made, the move codes, the choice of moves,
// and files that are damaged or no book at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/movegen.h"
#include "board/status.h"
#include "database/keyvaluedb.h"
#include "book/polyglot.h"
#include "book/polyglotkey.h"
#include "records_testing.h"

namespace {

// The path serves both the check that the program can be executed and the command that builds a
// book; without an executable here the comparison with a real Polyglot book is skipped.
constexpr const char* PolyglotProgram = "/usr/games/polyglot";

// Plays space-separated coordinate moves on p.
void PlayCoordinates(Position* p, const std::string& moves) {
    // A failed assertion here leaves this helper but not the calling test, so the remaining moves
    // stay unplayed and the caller goes on with the position reached so far.
    std::istringstream words(moves);
    std::string word;
    while (words >> word) {
        // Each word is parsed against the position the earlier moves have produced, so parsing and
        // playing have to alternate.
        int move = ParseCoordinates(p, word.c_str());
        ASSERT_NE(move, 0) << word;
        MakeMove(p, move);
    }
}

// Each key is checked twice, on a position set up from its FEN and on one reached by playing the
// moves, so a difference between the two routes shows up. The examples also cover the en-passant
// rule of the format: the file counts only when a pawn stands ready to capture. After e2e4 the FEN
// names e3 though no Black pawn is beside e4, while after c2c4 the pawn on b4 can take on c3.
TEST(PolyglotKey, PublishedExamplesBySetUpAndByMovesPlayed) {
    struct Example {
        const char* moves;
        const char* fen;
        uint64_t key;
    };
    const Example examples[] = {
        {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9c},
        {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196},
        {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0},
        {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4},
        {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22a48b5a8e47ff78},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
         0x652a607ca3f242c1},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
         0x00fdd303c946bdd9},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
         0x3c8123ea7b067637},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
         0x5c3f9b829b279560},
    };
    for (const Example& e : examples) {
        Position* set = NewPosition(e.fen);
        EXPECT_EQ(PolyglotKey(set), e.key) << e.fen;
        FreePosition(set);
        Position* played = NewPosition(InitialFen);
        PlayCoordinates(played, e.moves);
        EXPECT_EQ(PolyglotKey(played), e.key) << e.moves;
        FreePosition(played);
    }
}

// Builds .bin files entry by entry, in the order given.
struct BookEntry {
    uint64_t key;
    unsigned move;
    unsigned weight;
};

// Entries are neither sorted nor checked, which lets the tests for refused files write keys out of
// order and moves that cannot exist.
std::string BookBytes(const std::vector<BookEntry>& entries) {
    std::string bytes;
    for (const BookEntry& e : entries) {
        // All three fields are widened to 64 bits so that one loop can shift them; the widths of
        // 8, 2 and 2 bytes plus the 4 below make up the 16-byte entry.
        uint64_t fields[3] = {e.key, e.move, e.weight};
        int widths[3] = {8, 2, 2};
        // The most significant byte goes first, as the format demands: a weight of 30 becomes the
        // bytes 00 1E.
        for (int f = 0; f < 3; f++)
            for (int b = widths[f] - 1; b >= 0; b--) bytes += char((fields[f] >> (8 * b)) & 0xFF);
        bytes += std::string(4, '\0');  // learn
    }
    return bytes;
}

// A move code from coordinates: "e1h1", or "a7a8" with a promotion code.
unsigned Code(const char* text, unsigned promotion = 0) {
    // Squares count from a1 = 0 along the ranks to h8 = 63. For "e2e4" from is 4 + 8 = 12 and to
    // is 4 + 24 = 28, giving 12 << 6 | 28 = 796. For "a7a8" with promotion 4 the squares are 48
    // and 56, giving 16384 + 3072 + 56 = 19512.
    unsigned from = unsigned(text[0] - 'a') + 8 * unsigned(text[1] - '1');
    unsigned to = unsigned(text[2] - 'a') + 8 * unsigned(text[3] - '1');
    return promotion << 12 | from << 6 | to;
}

uint64_t KeyOf(const char* fen) {
    Position* p = NewPosition(fen);
    uint64_t key = PolyglotKey(p);
    FreePosition(p);
    return key;
}

// Every set of castling rights in the initial position: the published key
// of that position (all four rights) without the published RandomCastle
// entries of the rights it lacks. Only a position with one right of a
// side tells that side's short and long entries apart.
TEST(PolyglotKey, EachSetOfCastlingRightsCarriesThePublishedEntries) {
    constexpr uint64_t InitialKey = 0x463b96181691fc9c;
    const struct {
        char letter;
        uint64_t entry;  // Random64[768 + offset]: white short 0, white long 1, black short 2, black long 3
    } rights[4] = {{'K', 0x31D71DCE64B2C310}, {'Q', 0xF165B587DF898190}, {'k', 0xA57E6339DD2CF3A0},
                   {'q', 0x1EF6E6DBB1961EC9}};
    // Bit i of set stands for rights[i]. Set 5 (binary 0101) gives "Kk" and takes the entries of Q
    // and q out of the key. Since the initial key already contains all four entries, a second XOR
    // cancels the ones that are lacking; set 15 leaves the key as published.
    for (int set = 0; set < 16; set++) {
        std::string letters;
        uint64_t key = InitialKey;
        for (int i = 0; i < 4; i++) {
            if (set & (1 << i)) letters += rights[i].letter;
            else key ^= rights[i].entry;
        }
        // Set 0 leaves no letters, and FEN writes absent castling rights as a dash, since an empty
        // field would shift the ones after it.
        if (letters.empty()) letters = "-";
        const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w " + letters + " - 0 1";
        EXPECT_EQ(KeyOf(fen.c_str()), key) << fen;
    }
}

// GoogleTest builds a new fixture object for each test, so a book opened or switched off in one
// test does not carry over to the next.
class PolyglotBookTest : public ScratchDirTest {
protected:
    // The book the tests open, none at first.
    PolyglotBook book;
    // Writes the book and opens it; returns what opening it printed.
    std::string UseBook(const std::vector<BookEntry>& entries, const char* file = "book.bin") {
        // The result of Open is dropped here; a test that depends on the book being accepted
        // checks the printed text or InUse() itself.
        WriteFile(file, BookBytes(entries));
        return CaptureOutput([this, file] { book.Open(file); });
    }
    // Writes Book.db with a won game's record for the position after each of the SAN move lists.
    void WriteBookDb(const std::vector<const char*>& positions) {
        int error = 0;
        KeyValueDb* db = OpenDatabase("Book.db", DbAccess::Create, 0, false, &error);
        ASSERT_NE(db, nullptr);
        unsigned char bytes[BookRecordSize];
        EncodeBookRecord(BookRecord{1, 0, 0, 0, 0}, bytes);
        // The record is stored under the key of the position a move leads to, not the one it is
        // played from: the list "e4" is what makes e4 the answer in the initial position.
        for (const char* moves : positions) ASSERT_EQ(PutRecord(db, KeyAfter(moves), bytes, BookRecordSize), 0);
        CloseDatabase(db);
        ReleaseDatabase(databases.book);
    }
    // The candidates of the position after the SAN moves, as "SAN:weight" words.
    std::string Candidates(const std::string& moves) {
        // The moves are played out rather than set up from a FEN, so the position carries the game
        // history that the check for repeated positions depends on.
        Position* p = NewPosition(InitialFen);
        PlaySan(p, moves);
        PolyglotCandidate candidates[MaxMoves];
        int count = book.Moves(p, candidates);
        std::string text;
        // Each word ends in a space, the last one too, which is why the expected strings do; a
        // position without candidates gives an empty string.
        for (int i = 0; i < count; i++)
            text += std::string(MoveToSAN(p, candidates[i].move)) + ":" + std::to_string(candidates[i].weight) + " ";
        FreePosition(p);
        return text;
    }
};

// Castling is coded by the square of the rook, so "e1h1" is 4 << 6 | 7 = 263 and "e1g1" decodes to
// nothing. En passant needs no special code: d4e3 is an ordinary pair of squares.
TEST_F(PolyglotBookTest, CastlingIsTheKingTakingItsRookAndPromotionsNameTheirPiece) {
    struct Case {
        const char* fen;
        unsigned code;
        const char* san;  // empty: no legal move
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", Code("e1h1"), "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", Code("e1a1"), "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", Code("e8h8"), "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", Code("e8a8"), "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", Code("e1g1"), ""},  // the king's own square is not the code
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", Code("e1h1"), ""},   // no right to castle short
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", Code("e1f1"), "Kf1"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", Code("a7a8", 4), "a8=Q+"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", Code("a7a8", 3), "a8=R+"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", Code("a7a8", 2), "a8=B"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", Code("a7a8", 1), "a8=N"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", Code("a7a8"), ""},  // a promotion must name its piece
        {"4k3/8/8/8/8/8/p7/4K3 b - -", Code("a2a1", 1), "a1=N"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", Code("d4e3"), "dxe3"},
        {InitialFen, 0, ""},
        {InitialFen, Code("e2e5"), ""},
    };
    for (const Case& c : cases) {
        Position* p = NewPosition(c.fen);
        int move = DecodePolyglotMove(p, c.code);
        // A decoded move of 0 means no legal move and is turned into an empty string before
        // MoveToSAN would see it, matching the empty san in the table.
        EXPECT_EQ(move ? std::string(MoveToSAN(p, move)) : std::string(), c.san) << c.fen << " " << c.code;
        FreePosition(p);
    }
}

TEST_F(PolyglotBookTest, CandidatesAreLegalHeaviestFirstAndRepeatedEntriesAddUp) {
    uint64_t start = KeyOf(InitialFen);
    // The neighbouring keys sit directly before and after the wanted ones in the sorted file, so a
    // lookup that runs one entry too far at either end would add weight to e4 and be noticed.
    uint64_t low = start - 1, high = start + 1;
    // Opening counts all 9 entries, including the illegal and the empty move, because legality is
    // judged per position at lookup. The two d4 entries add up to 10 + 15 = 25, and Nf3 and c4,
    // equal at 30, keep their order in the file.
    EXPECT_EQ(UseBook({{low, Code("e2e4"), 50},
                       {start, Code("d2d4"), 10},
                       {start, Code("e2e5"), 90},  // no legal move: another position's
                       {start, Code("g1f3"), 30},
                       {start, 0, 70},              // the empty move
                       {start, Code("c2c4"), 30},
                       {start, Code("d2d4"), 15},
                       {start, Code("b2b3"), 0},
                       {high, Code("e2e4"), 60}}),
              "Polyglot book book.bin: 9 entries.\n");
    EXPECT_TRUE(book.InUse());
    EXPECT_EQ(Candidates(""), "Nf3:30 c4:30 d4:25 b3:0 ");
    EXPECT_EQ(Candidates("e4"), "");

    std::string shown = CaptureOutput([this] {
        Position* p = NewPosition(InitialFen);
        ShowOpeningMoves(book, databases, p);
        FreePosition(p);
    });
    // The shares are percentages of the total weight 85: 30 / 85 gives 35 and 25 / 85 gives 29, so
    // whole numbers need not add up to 100.
    EXPECT_EQ(shown,
              "\t move weight prop\n"
              "\t  Nf3     30  35\n"
              "\t   c4     30  35\n"
              "\t   d4     25  29\n"
              "\t   b3      0   0\n"
              "\n");

    // The best move is the first of the heaviest; a weight of 0 is never played.
    book.bestMove = true;
    Position* p = NewPosition(InitialFen);
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "Nf3");
    book.bestMove = false;
    // A fixed seed makes the draws repeatable from run to run.
    SeedRandom(7);
    int played[3] = {};
    for (int i = 0; i < 8500; i++) {
        int move = ChooseOpeningMove(book, databases, p);
        std::string san = MoveToSAN(p, move);
        // Besides excluding b3, this check guarantees that whatever is neither Nf3 nor c4 below is
        // d4.
        ASSERT_TRUE(san == "Nf3" || san == "c4" || san == "d4") << san;
        played[san == "Nf3" ? 0 : san == "c4" ? 1 : 2]++;
    }
    // Shares 30:30:25 of 8500 draws are 3000, 3000 and 2500.
    EXPECT_NEAR(played[0], 3000, 250);
    // The tolerance is wide: for a share of 30 in 85 over 8500 draws the standard deviation is
    // about 44, so 250 is more than five of them.
    EXPECT_NEAR(played[1], 3000, 250);
    EXPECT_NEAR(played[2], 2500, 250);
    FreePosition(p);
}

// Both ways of choosing are tried, since the heaviest move and the weighted draw each have to cope
// with a total weight of 0 and answer 0, meaning no book move.
TEST_F(PolyglotBookTest, APositionWithOnlyWeightlessMovesHasNoBookMove) {
    UseBook({{KeyOf(InitialFen), Code("e2e4"), 0}});
    book.bestMove = true;
    Position* p = NewPosition(InitialFen);
    EXPECT_EQ(ChooseOpeningMove(book, databases, p), 0);
    book.bestMove = false;
    EXPECT_EQ(ChooseOpeningMove(book, databases, p), 0);
    FreePosition(p);
}

TEST_F(PolyglotBookTest, AMoveThatRepeatsAPositionOfTheGameIsNotOffered) {
    // After 1. Nf3 Nf6 2. Ng1 the book's Ng8 would bring back the initial position.
    Position* p = NewPosition(InitialFen);
    PlaySan(p, "Nf3 Nf6 Ng1");
    // Both entries share the key of the current position, and the repeating move is ten times
    // heavier, so it would lead the list if it were not filtered out. With e5 left alone, the
    // choice below does not depend on the random draw.
    UseBook({{PolyglotKey(p), Code("f6g8"), 10}, {PolyglotKey(p), Code("e7e5"), 1}});
    EXPECT_EQ(Candidates("Nf3 Nf6 Ng1"), "e5:1 ");
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "e5");
    FreePosition(p);
}

TEST_F(PolyglotBookTest, SwitchedOffOrPutAwayTheEngineAsksBookDb) {
    // Book.db knows e4 and the Polyglot book d4, so the move returned tells which of the two was
    // asked.
    WriteBookDb({"e4"});

    UseBook({{KeyOf(InitialFen), Code("d2d4"), 1}});
    Position* p = NewPosition(InitialFen);
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "d4");
    // Switching off keeps the file open: setting the flag again brings d4 back without another
    // Open, whereas Open("") below puts the book away although the flag stays set.
    book.on = false;
    EXPECT_FALSE(book.InUse());
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "e4");
    book.on = true;
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "d4");
    book.Open("");
    EXPECT_FALSE(book.InUse());
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "e4");
    FreePosition(p);
}

// Each engine holds a book of its own: two open at once answer each from its
// own file, and putting one away leaves the other in use.
TEST_F(PolyglotBookTest, TwoBooksOpenAtOnceAnswerEachFromItsOwnFile) {
    UseBook({{KeyOf(InitialFen), Code("d2d4"), 1}}, "d4.bin");
    PolyglotBook other;
    WriteFile("c4.bin", BookBytes({{KeyOf(InitialFen), Code("c2c4"), 1}}));
    CaptureOutput([&] { other.Open("c4.bin"); });
    Position* p = NewPosition(InitialFen);
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "d4");
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(other, databases, p)), "c4");
    EXPECT_STREQ(other.File(), "c4.bin");
    // A null name puts the book away just as an empty one does in the test before.
    other.Open(nullptr);
    EXPECT_FALSE(other.InUse());
    EXPECT_STREQ(MoveToSAN(p, ChooseOpeningMove(book, databases, p)), "d4");
    FreePosition(p);
}

TEST_F(PolyglotBookTest, DamagedAndForeignFilesAreRefusedWithTheirReason) {
    uint64_t start = KeyOf(InitialFen);
    // Two entries make 32 bytes; the cases cut them to 31 and stretch them to 33 to miss a
    // multiple of 16 from both sides.
    std::string sound = BookBytes({{start, Code("e2e4"), 1}, {start + 1, Code("d2d4"), 1}});
    // Opening a FIFO for plain reading blocks until a writer appears, and here none does, so this
    // case also shows that Open returns.
    ASSERT_EQ(mkfifo("pipe.bin", 0644), 0);
    ASSERT_EQ(mkdir("folder.bin", 0755), 0);
    struct Case {
        const char* file;
        std::string bytes;  // written unless the file is one of the above
        const char* reason;
    };
    // The PGN text is padded to 48 bytes so that it passes the size check and fails on its
    // content. Its move field holds the characters x and double quote, 0x7822, whose promotion
    // bits are 7, as in promotion.bin. A move from a square to itself is refused too, though code
    // 0 is accepted in a book as the empty move.
    const Case cases[] = {
        {"missing.bin", "", "it cannot be opened (No such file or directory)"},
        {"pipe.bin", "", "it is not a regular file"},
        {"folder.bin", "", "it is not a regular file"},
        {"empty.bin", "", "it is empty"},
        {"short.bin", sound.substr(0, 31), "its size is not a whole number of 16-byte entries"},
        {"long.bin", sound + "x", "its size is not a whole number of 16-byte entries"},
        {"unsorted.bin", BookBytes({{start + 1, Code("e2e4"), 1}, {start, Code("d2d4"), 1}}),
         "its keys are out of order at entry 1"},
        {"promotion.bin", BookBytes({{start, Code("e2e4", 7), 1}}), "entry 0 holds no valid move"},
        {"sideways.bin", BookBytes({{start, Code("e2e4", 4), 1}}), "entry 0 holds no valid move"},
        {"standstill.bin", BookBytes({{start, Code("e2e2"), 1}}), "entry 0 holds no valid move"},
        {"games.pgn", std::string("[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n") + std::string(6, '\n'),
         "entry 0 holds no valid move"},
    };
    for (const Case& c : cases) {
        std::string name = c.file;
        // The pipe and the folder already exist under their names and the missing file has to stay
        // missing, so none of the three is written.
        if (name != "pipe.bin" && name != "folder.bin" && name != "missing.bin") WriteFile(name, c.bytes);
        // A good book is opened before each case, so that InUse() being false afterwards proves
        // that a refused Open also puts away the book held until then.
        UseBook({{start, Code("e2e4"), 1}}, "good.bin");
        ASSERT_TRUE(book.InUse());
        std::string printed = CaptureOutput([&] { EXPECT_FALSE(book.Open(c.file)); });
        EXPECT_EQ(printed, "Polyglot book " + name + " refused: " + c.reason + ".\n");
        EXPECT_FALSE(book.InUse()) << name;
    }
}

TEST_F(PolyglotBookTest, ABerkeleyDatabaseIsNoPolyglotBook) {
    WriteBookDb({"e4", "d4", "e4 e5", "Nf3"});
    std::string printed = CaptureOutput([this] { EXPECT_FALSE(book.Open("Book.db")); });
    // Only the start of the message is compared, since which check fails first depends on the
    // bytes the database library wrote.
    EXPECT_EQ(printed.rfind("Polyglot book Book.db refused: ", 0), 0u) << printed;
    EXPECT_FALSE(book.InUse());
}

TEST_F(PolyglotBookTest, ABookCutShortWhileInUseIsPutAway) {
    uint64_t start = KeyOf(InitialFen);
    std::vector<BookEntry> entries;
    for (int i = 0; i < 64; i++) entries.push_back({start + uint64_t(i), Code("e2e4"), 1});
    UseBook(entries);
    ASSERT_TRUE(book.InUse());
    // The cut has to follow the opening, as ten whole entries would be accepted as a smaller book.
    // Entry 0, the match for the initial position, is still among the 160 bytes left, yet the
    // lookup reaches past the new end and gives the book up.
    ASSERT_EQ(truncate("book.bin", 16 * 10), 0);
    Position* p = NewPosition(InitialFen);
    std::string printed = CaptureOutput([this, p] { EXPECT_EQ(ChooseOpeningMove(book, databases, p), 0); });
    EXPECT_EQ(printed, "Polyglot book book.bin refused: it cannot be read (it ended early).\n");
    EXPECT_FALSE(book.InUse());
    FreePosition(p);
}

// Runs a command line; true when it exits with status 0.
bool RunCommand(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST_F(PolyglotBookTest, EveryMoveOfGamesPolyglotBookedIsFoundThere) {
    if (access(PolyglotProgram, X_OK) != 0) GTEST_SKIP() << "polyglot is not installed";
    // Random games reach castling, en-passant chances and promotions; drawn,
    // so that every move keeps a weight.
    std::vector<PlayedGame> games;
    std::string pgn;
    for (uint64_t seed = 1; seed <= 40; seed++) {
        games.push_back(RandomPgnGame(seed, 160, "1/2-1/2"));
        // The Event tag marks where each game begins in the joined file.
        pgn += "[Event \"random\"]\n" + games.back().pgn;
    }
    WriteFile("games.pgn", pgn);
    // With -min-game 1 a move seen in a single game is kept, which random games need because they
    // soon reach positions no other game shares.
    ASSERT_TRUE(RunCommand(std::string(PolyglotProgram) + " make-book -pgn games.pgn -bin games.bin -min-game 1"));
    ASSERT_EQ(CaptureOutput([this] { book.Open("games.bin"); }).find("refused"), std::string::npos);
    ASSERT_TRUE(book.InUse());
    int checked = 0, castles = 0, promotions = 0, enPassants = 0;
    for (const PlayedGame& game : games) {
        Position* p = NewPosition(InitialFen);
        for (const std::string& prefix : game.prefixes) {
            // Each prefix is the move list up to and including one move plus a trailing character.
            // "e4 e5 " loses its last character and then yields "e5"; for a single move rfind
            // finds no space, and npos + 1 wraps to 0, so the whole word is kept.
            std::string san = prefix.substr(0, prefix.size() - 1);
            san = san.substr(san.rfind(' ') + 1);
            int move = ParseSAN(san.c_str(), p);
            ASSERT_NE(move, 0);
            // The move is made to ask whether it repeats a position, because the book leaves such
            // moves out. It is taken back before the lookup, which needs the position the move is
            // played from, and is played for good at the end of the loop.
            MakeMove(p, move);
            bool repeats = Repetitions(p, false);
            UnmakeMove(p, move);
            if (!repeats) {
                PolyglotCandidate candidates[MaxMoves];
                int count = book.Moves(p, candidates);
                bool found = false;
                // Comparing whole move codes also checks the castling and promotion flags of the
                // decoded move, not just its squares.
                for (int i = 0; i < count; i++) found |= candidates[i].move == move && candidates[i].weight > 0;
                EXPECT_TRUE(found) << prefix;
                checked++;
                castles += (move & MoveCastleAny) != 0;
                promotions += (move & MovePromoAny) != 0;
                // This counts positions with an en-passant square set before the move, whether or
                // not the move played is the capture.
                enPassants += p->EnPassant != 0;
            }
            MakeMove(p, move);
        }
        FreePosition(p);
    }
    // These lower bounds stop the test from passing when few moves were compared or a special kind
    // of move did not occur.
    EXPECT_GT(checked, 4000);
    EXPECT_GT(castles, 0);
    EXPECT_GT(promotions, 0);
    EXPECT_GT(enPassants, 0);
}

}  // namespace
