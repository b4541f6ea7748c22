// Annotated games as PGN: each searched move gets Kiv's score and depth as a
// comment, and where Kiv prefers another move by more than AnnotationMargin,
// that move and its line follow as a variation with their score.
#pragma once

#include <cstdio>
#include <string>

#include "board/position.h"
#include "records/pgnwrite.h"
#include "search/request.h"

// Thousandths of a pawn by which Kiv's line must beat the game's move (for
// the side making it) to be shown as a variation.
constexpr int AnnotationMargin = 500;

// A line found by a search: its moves from the searched position, the score
// for the side to move there, and the iteration that found it.
struct SearchLine {
    int moves[MaxPvLength];
    int length;
    int score;
    int depth;
};

// The best line of a search's result; false when it established none (one
// legal move, or stopped before its first iteration).
bool TakeSearchLine(const SearchResult& result, SearchLine* line);

// The name of the annotated copy of a PGN file: its extension (the last
// "." of the file name and what follows, unless the name starts with it)
// replaced by ".anno.pgn", or ".anno.pgn" added when it has none.
std::string AnnotationFileName(const char* file);

// Opens the file for the annotated games, replacing it, unless it is the
// file being read (in); null when it cannot be had.
FILE* OpenAnnotationFile(FILE* in, const char* name);

struct AnnotatedGame {
    PgnMoveText text;
    // The next Black move needs its number (after a comment or variation).
    bool numberBlack;
    std::string result;
};

// Writes the tags of a game: those read (tagLines, as ReadPgnHeader leaves
// them) in their order, well-formed ones only and without Variant, SetUp
// and FEN; the Result tag carries result ("1-0", "0-1", "1/2-1/2",
// anything else "*"); then the tags of startPosition, the position the
// moves are replayed from, as Kiv writes them (WriteStartTags).
void BeginAnnotatedGame(AnnotatedGame* game, FILE* out, const std::string& tagLines, const char* result,
                        const Position* startPosition = nullptr);
// Writes the game's move of p. With best (Kiv's line for p) the move gets
// its score and depth; when Kiv preferred another move, the position after
// the game's move is searched under request without output to score it, and
// Kiv's line is added as a variation if it is better by more than the
// margin. p is left as it was.
void WriteAnnotatedMove(AnnotatedGame* game, Position* p, int move, const SearchLine* best,
                        const SearchRequest& request);
// Writes the result and the blank line that ends the game.
void EndAnnotatedGame(AnnotatedGame* game);
