// The annotated PGN writer: file names, the tags it copies, comments, move
// numbers after them, and variations where Kiv's line is better by more than
// the margin. Positions whose game move ends the game need no search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/makemove.h"
#include "board/notation.h"
#include "records/annotatedpgn.h"
#include "search/scores.h"

namespace {

// What the writer put into a temporary file.
std::string Contents(FILE* file) {
    std::string text;
    rewind(file);
    for (int c; (c = fgetc(file)) != EOF;) text += char(c);
    return text;
}

TEST(AnnotationFileName, TheExtensionIsReplaced) {
    const char* cases[][2] = {
        {"games.pgn", "games.anno.pgn"},          {"a.b.pgn", "a.b.anno.pgn"},
        {"games", "games.anno.pgn"},              {"dir.v2/games", "dir.v2/games.anno.pgn"},
        {"dir/games.PGN", "dir/games.anno.pgn"},  {".games", ".games.anno.pgn"},
        {"dir/.games", "dir/.games.anno.pgn"},    {"games.", "games.anno.pgn"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnnotationFileName(c[0]), c[1]) << c[0];
}

TEST(AnnotatedGame, TagsAreCopiedWellFormedWithoutSetUpAndWithTheResult) {
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    AnnotatedGame game;
    BeginAnnotatedGame(&game, out,
                       "[Event \"Paris \\\"Opera\\\" game\"]\n"
                       "[Site  \"C:\\\\Paris\" ]\n"
                       "[White \"Morphy\"] [Black \"Duke\"]\n"
                       "[Round \"\"]\n"
                       "[Result \"1-0\"]\n"
                       "[Result \"0-1\"]\n"
                       "[SetUp \"1\"]\n"
                       "[FEN \"8/8/8/8/8/8/8/K6k w - -\"]\n"
                       "[Annotator \"unfinished\n"
                       "[Bad \"a\\b\"]\n"
                       "[ \"no name\"]\n"
                       "[Date \"1858.??.??\"] junk\n",
                       "1/2-1/2");
    EndAnnotatedGame(&game);
    EXPECT_EQ(Contents(out),
              "[Event \"Paris \\\"Opera\\\" game\"]\n"
              "[Site \"C:\\\\Paris\"]\n"
              "[White \"Morphy\"]\n"
              "[Black \"Duke\"]\n"
              "[Round \"\"]\n"
              "[Result \"1/2-1/2\"]\n"
              "[Date \"1858.??.??\"]\n"
              "\n"
              "1/2-1/2\n\n");
    fclose(out);
}

TEST(AnnotatedGame, AMissingOrUnknownResultIsAnUnfinishedGame) {
    for (const char* result : {"", "1-0 {mate}", "*"}) {
        FILE* out = tmpfile();
        AnnotatedGame game;
        BeginAnnotatedGame(&game, out, "[Event \"x\"]\n", result);
        EndAnnotatedGame(&game);
        EXPECT_EQ(Contents(out), "[Event \"x\"]\n[Result \"*\"]\n\n*\n\n") << result;
        fclose(out);
    }
}

SearchLine Line(Position* p, const char* san, int score, int depth) {
    SearchLine line{};
    line.moves[0] = ParseSAN(san, p);
    line.length = 1;
    line.score = score;
    line.depth = depth;
    return line;
}

// White mates with Qg7# or Qf8#; Kh6 and Kf6 stalemate.
constexpr const char* MateOrStalemate = "7k/5Q2/6K1/8/8/8/8/8 w - -";

// The move text of one annotated move of the position.
std::string Annotated(const char* fen, const char* gameMove, const SearchLine* best) {
    FILE* out = tmpfile();
    AnnotatedGame game;
    BeginAnnotatedGame(&game, out, "", "*");
    Position* p = NewPosition(fen);
    WriteAnnotatedMove(&game, p, ParseSAN(gameMove, p), best, SearchRequest{});
    EXPECT_EQ(p->Ply, 0);  // left as it was
    FreePosition(p);
    std::string text = Contents(out);
    fclose(out);
    return text.substr(text.find("\n\n") + 2);
}

TEST(AnnotatedGame, TheGameMoveIsScoredAndABetterLineShownBeyondTheMargin) {
    Position* p = NewPosition(MateOrStalemate);
    struct Case {
        const char* gameMove;
        SearchLine best;
        const char* text;
    };
    const Case cases[] = {
        // Kiv agrees: its own score and depth.
        {"Qg7#", Line(p, "Qg7#", Infinity - 1, 4), "1. Qg7# {+M1/4} "},
        // The other mate is as good: the game's move scored, no variation.
        {"Qg7#", Line(p, "Qf8#", Infinity - 1, 4), "1. Qg7# {+M1/1} "},
        // Stalemate instead of mate.
        {"Kh6", Line(p, "Qg7#", Infinity - 1, 4), "1. Kh6 {0.00/1} \n( 1. Qg7# {+M1/4} ) "},
        // The margin itself is not enough; one more is.
        {"Kf6", Line(p, "Qf8#", AnnotationMargin, 7), "1. Kf6 {0.00/1} "},
        {"Kf6", Line(p, "Qf8#", AnnotationMargin + 1, 7), "1. Kf6 {0.00/1} \n( 1. Qf8# {+0.50/7} ) "},
        {"Kf6", Line(p, "Qf8#", 1234, 7), "1. Kf6 {0.00/1} \n( 1. Qf8# {+1.23/7} ) "},
        // Not searched: the move alone.
        {"Kf6", SearchLine{}, "1. Kf6 "},
    };
    for (const Case& c : cases) {
        std::string text = Annotated(MateOrStalemate, c.gameMove, c.best.length ? &c.best : nullptr);
        EXPECT_EQ(text, c.text) << c.gameMove;
    }
    FreePosition(p);
}

TEST(AnnotatedGame, BlackMovesAreNumberedAfterCommentsAndVariations) {
    FILE* out = tmpfile();
    AnnotatedGame game;
    BeginAnnotatedGame(&game, out, "", "0-1");
    Position* p = NewPosition(InitialFen);
    auto play = [&](const char* san, const SearchLine* best) {
        int move = ParseSAN(san, p);
        WriteAnnotatedMove(&game, p, move, best, SearchRequest{});
        MakeMove(p, move);
    };
    SearchLine e4 = Line(p, "e4", 300, 9);
    play("e4", &e4);
    play("e5", nullptr);
    play("Nf3", nullptr);
    SearchLine nc6 = Line(p, "Nc6", -250, 8);
    play("Nc6", &nc6);
    play("Bc4", nullptr);
    play("Nf6", nullptr);
    EndAnnotatedGame(&game);
    std::string text = Contents(out);
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), "1. e4 {+0.30/9} 1... e5 2. Nf3 Nc6 {+0.25/8} 3. Bc4 Nf6 0-1\n\n");
    fclose(out);
    FreePosition(p);
}

}  // namespace
