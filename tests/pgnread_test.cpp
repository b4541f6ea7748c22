/*
 * Drives the PGN reader with text held in memory: a header call finds the next game, then move
 * words are fetched one by one until that game ends, both calls returning 0 while there is more.
 * The reader keeps state between calls, so each pass over a new text starts with a reset. The
 * words are raw text; whether one is a legal move is decided later by the SAN parser. Later tests
 * push random and very long input through that whole path, and the last group loads files into a
 * position with LoadGame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/notation.h"
#include "records/pgnread.h"
#include "records_testing.h"

namespace {

// Reads text as a PGN file: for each game, its header and the words the
// move reader hands out.
struct ReadGame {
    PgnHeader header;
    std::vector<std::string> words;
};

std::vector<ReadGame> ReadAll(const std::string& text) {
    ResetPgnReader();
    std::vector<ReadGame> games;
    // The stream is opened for reading only, so casting away const does no harm. The length is
    // passed along, so a zero byte does not cut the text short.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // One object serves all games, so a result or rating left over from an earlier game would show
    // up in a later one.
    ReadGame game;
    while (ReadPgnHeader(file, &game.header) == 0) {
        game.words.clear();
        char token[PgnTokenSize];
        while (NextPgnMove(file, token) == 0) game.words.push_back(token);
        games.push_back(game);
    }
    fclose(file);
    return games;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The empty line at the end separates the tags from the move text.
const char* Tags = "[Event \"t\"]\n[Result \"1-0\"]\n\n";

// The long words mark the length limit: sixteen letters are dropped whole, fifteen are handed out.
// A move number is cut off even when joined to its move, marks such as "!" stay on, and castling
// written with zeros is passed over.
TEST(PgnReadTest, MoveWordsArePickedOutOfTheMoveText) {
    struct Case {
        const char* moveText;
        const char* words;
    } cases[] = {
        {"12.Nf3 1-0", "Nf3"},
        {"12...Nf3 1-0", "Nf3"},
        {"12. Nf3 1-0", "Nf3"},
        {"1. e4 $1 e5 $14 2. Nf3! 1-0", "e4 e5 Nf3!"},
        {"1. e4 {a comment Nf3 d5 1-0} e5 1-0", "e4 e5"},
        {"1. e4 (1. d4 d5 (1... Nf6 2. c4) 2. c4) e5 1-0", "e4 e5"},
        {"1. e4 {spread\nover Nf3\nlines} e5 (2. d4\n(2. c4) exd4)\n2. Nf3 1-0", "e4 e5 Nf3"},
        // Braces and parentheses count only right after a delimiter.
        {"1. e4  {x} e5 1-0", "e4 {x} e5"},
        {"1. e4{x} e5 1-0", "e4{x} e5"},
        {"1. e4 abcdefghijklmnop abcdefghijklmno e5 1-0", "e4 abcdefghijklmno e5"},
        {"1. e4\te5\r\n2. Nf3 1/2-1/2", "e4 e5 Nf3"},
        {"1. e4 e5 0-1", "e4 e5"},
        {"1. e4 e5 *", "e4 e5"},
        {"1. O-O 0-0 1-0", "O-O"},
    };
    for (const Case& c : cases) {
        std::vector<ReadGame> games = ReadAll(std::string(Tags) + c.moveText + "\n");
        // Fatal, because the next line indexes the first game.
        ASSERT_EQ(games.size(), 1u) << c.moveText;
        EXPECT_EQ(games[0].words, Words(c.words)) << c.moveText;
    }
}

TEST(PgnReadTest, HeaderGivesResultAndRatings) {
    std::vector<ReadGame> games = ReadAll(
        "[Event \"a\"]\n[WhiteElo \"2400\"]\n[BlackElo \"\"]\n[Result \"0-1\"]\n[Annotator]\n\n1. e4 0-1\n\n"
        "[Event \"b\"]\n[Result \"1-0 and more\"]\n\n1. d4 1-0\n\n"
        "[Event \"c\"]\n[BlackElo \"2711\"]\n\n1. c4 *\n");
    ASSERT_EQ(games.size(), 3u);
    EXPECT_STREQ(games[0].header.result, "0-1");
    EXPECT_EQ(games[0].header.whiteElo, 2400);
    // An empty rating reads as 0, the same as a missing tag.
    EXPECT_EQ(games[0].header.blackElo, 0);
    // The value is cut to seven characters, and the moves of that game are still read correctly.
    EXPECT_STREQ(games[1].header.result, "1-0 and");
    EXPECT_EQ(games[1].words, Words("d4"));
    EXPECT_STREQ(games[2].header.result, "");
    // The first game had 2400 here, so the header must be cleared for each game.
    EXPECT_EQ(games[2].header.whiteElo, 0);
    EXPECT_EQ(games[2].header.blackElo, 2711);
}

TEST(PgnReadTest, TextOutsideGamesIsPassedOver) {
    std::vector<ReadGame> games =
        ReadAll("1. e4 e5 junk before any tag 1-0\n\n[Event \"a\"]\n\n1. d4 d5 1-0\n\ntrailing text 1. c4\n");
    // The moves before the first tag and the text after the last result make no game of their own.
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].words, Words("d4 d5"));
}

TEST(PgnReadTest, GameWithoutResultRunsIntoTheNextGame) {
    std::vector<ReadGame> games =
        ReadAll("[Event \"a\"]\n\n1. e4 e5\n\n[Event \"b\"]\n[Site \"x\"]\n\n1. d4 d5 1-0\n\n[Event \"c\"]\n\n1. c4 *\n");
    ASSERT_EQ(games.size(), 2u);
    // Without a result nothing ends the first game, so the tags of the second come out as words
    // and its moves follow. Only the third game's tags start a header again.
    EXPECT_EQ(games[0].words, Words("e4 e5 [Event \"b\"] [Site \"x\"] d4 d5"));
    EXPECT_EQ(games[1].words, Words("c4"));
}

TEST(PgnReadTest, WordsAfterAResultMarkerBeginTheNextGame) {
    std::vector<ReadGame> games = ReadAll("[Event \"a\"]\n\n1. e4 1-0 2. Nf3\n[Event \"b\"]\n\n1. d4 *\n");
    ASSERT_EQ(games.size(), 2u);
    // Reading goes on right after the marker: "2." is dropped, Nf3 is kept for the second game,
    // and that game's tag line is not taken for words.
    EXPECT_EQ(games[1].words, Words("Nf3 d4"));
}

TEST(PgnReadTest, AFileEndingInsideACommentOrVariationEndsTheGame) {
    // In the second text two parentheses open and one closes, so the depth stays at 1 and e5 is
    // swallowed up to the end of the file.
    for (const char* text : {"[Event \"a\"]\n\n1. e4 {never closed\n e5\n", "[Event \"a\"]\n\n1. e4 (d4 (c4) \n e5\n"}) {
        std::vector<ReadGame> games = ReadAll(text);
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].words, Words("e4"));
    }
}

// Replays every game of text the way the book builder does; checks the
// words handed out stay within their buffer.
void Replay(const std::string& text) {
    ResetPgnReader();
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    PgnHeader header;
    while (ReadPgnHeader(file, &header) == 0) {
        // The length must leave room for the closing zero. A fatal check needs a function
        // returning void, which is why nothing is returned here.
        ASSERT_LT(strlen(header.result), sizeof header.result);
        Position* p = NewPosition(InitialFen);
        char token[PgnTokenSize];
        while (NextPgnMove(file, token) == 0) {
            ASSERT_LT(strlen(token), size_t(PgnTokenSize));
            // Past the last ply the game can hold, words are still read but no longer played. A
            // result of 0 means the word is no legal move and is skipped.
            int move = p->Ply < MaxGamePly ? ParseSAN(token, p) : 0;
            if (move) MakeMove(p, move);
        }
        FreePosition(p);
    }
    fclose(file);
}

TEST(PgnReadTest, MalformedInputNeverBreaksTheReader) {
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(20240601);
    // Fragments that mean something to the reader, so that random text also gets into headers,
    // comments and variations rather than being noise throughout.
    const std::string pieces[] = {"[Event \"x\"]\n", "[Result \"1-0\"]\n", "\n", "{", "}", "(", ")", "1-0 ", "*",
                                  "12.", "e4 ", "Nf3 ", "O-O ", "$3 ", "[", "\"", "\r", "\t", " "};
    for (int round = 0; round < 300; round++) {
        std::string text;
        int length = random() % 3000;
        for (int i = 0; i < length; i++) {
            // About a third of the steps add a single byte of any value, zero included; the others
            // add a fragment.
            if (random() % 3 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += pieces[random() % std::size(pieces)];
        }
        Replay(text);
    }
    // Ten-megabyte lines, of words and inside a comment and a variation.
    std::string moves;
    while (moves.size() < 10000000) moves += "Nf3 Nf6 Ng1 Ng8 ";
    Replay("[Event \"x\"]\n\n" + moves + "\n1-0\n");
    Replay("[Event \"x\"]\n\n{" + moves + "\n");
    // Ten million open parentheses: nesting must be counted, since a call for each level would
    // exhaust the stack.
    Replay("[Event \"x\"]\n\n(" + std::string(10000000, '(') + "\n");
    Replay("[" + std::string(10000000, 'x') + "\n\n1. e4 *\n");
}

class LoadGameTest : public ScratchDirTest {};

TEST_F(LoadGameTest, PlaysTheFirstGameOfTheFile) {
    WriteFile("g.pgn",
              "[Event \"a\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 {best} Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O\n*\n\n"
              "[Event \"b\"]\n\n1. d4 *\n");
    Position* p = NewPosition(InitialFen);
    LoadGame(p, "g.pgn");
    // Five White and four Black moves; the second game in the file is not touched.
    EXPECT_EQ(p->Ply, 9);
    EXPECT_EQ(p->HashKey, KeyAfter("e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6 O-O"));
    FreePosition(p);
}

TEST_F(LoadGameTest, SkipsWordsThatAreNotLegalSanMoves) {
    WriteFile("g.pgn", "[Event \"a\"]\n\n1. e4 e2e4 Qh5 e5 2. g1f3 Nf3! Nf3 *\n");
    Position* p = NewPosition(InitialFen);
    LoadGame(p, "g.pgn");
    // A skipped word uses up no turn: after e4, both e2e4 and Qh5 fail for Black and e5 is still
    // played. "Nf3!" fails because of its mark, and the plain Nf3 then succeeds.
    EXPECT_EQ(p->HashKey, KeyAfter("e4 e5 Nf3"));
    FreePosition(p);
}

TEST_F(LoadGameTest, MissingFileOrFileWithoutTagsLeavesThePosition) {
    WriteFile("notags.pgn", "1. e4 e5 *\n");
    Position* p = NewPosition(InitialFen);
    // Starts as true, so the false seen below must come from the call.
    bool loaded = true;
    EXPECT_EQ(CaptureOutput([&] { loaded = LoadGame(p, "missing.pgn"); }), "Couldn't open missing.pgn\n");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(CaptureOutput([&] { loaded = LoadGame(p, "notags.pgn"); }), "No game in notags.pgn\n");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(p->Ply, 0);
    FreePosition(p);
}

TEST_F(LoadGameTest, StopsMakingMovesWhereTheGameHistoryEnds) {
    std::string moves;
    // Knights go out and back, so every round is legal again; 300 rounds give 1200 plies, more
    // than a game can hold.
    for (int i = 0; i < 300; i++) moves += "Nf3 Nf6 Ng1 Ng8 ";
    WriteFile("long.pgn", "[Event \"a\"]\n\n" + moves + "*\n");
    Position* p = NewPosition(InitialFen);
    LoadGame(p, "long.pgn");
    EXPECT_EQ(p->Ply, MaxGamePly);
    FreePosition(p);
}

}  // namespace
