/*
 * Runs the engine's search over a file of chess positions or games and turns the answers into
 * scores or annotations. Both jobs open the input first, derive one request with TimedRequest,
 * then loop over lines or games. The test suite carries its totals in a Tally through RunProblem,
 * while annotation hands each move to the PGN writer before playing it. An unusable line or game
 * is skipped and the run goes on.
 */
#include "records/epdtest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "base/output.h"
#include "base/text.h"
#include "records/annotatedpgn.h"
#include "records/boardview.h"
#include "records/inputfile.h"
#include "records/pgnread.h"
#include "search/driver.h"

namespace {

// The longest line of a test suite read: far more than any position needs.
constexpr int EpdLineSize = 1 << 16;

// Running totals of one suite run. A miss adds 900 to timeSum, the same as the cap on a solved
// time, so timeSum never exceeds 900 times problems.
struct Tally {
    int problems = 0;
    int solved = 0;
    int timeSum = 0;
    int lct2 = 1900;
};

// The list ends at its first 0, so an empty list matches nothing.
bool Contains(const int* list, int move) {
    for (; *list; list++)
        if (*list == move) return true;
    return false;
}

// The first matching limit wins, so 10 earns 25 and 390 earns 5; the last limit is inclusive, so
// 600 still earns 5.
int Lct2Points(int t) {
    if (t < 10) return 30;
    if (t < 30) return 25;
    if (t < 90) return 20;
    if (t < 180) return 15;
    if (t < 390) return 10;
    if (t <= 600) return 5;
    return 0;
}

// A position a search can be run on: one king each, and the side that has
// just moved not left in check.
bool Playable(const Position* p) {
    return p->Pieces[White][King] && p->Pieces[Black][King] && !InCheck(p, p->ToMove ^ 1);
}

bool BlankOrComment(const char* line) {
    line += strspn(line, " \t");
    return *line == '\0' || *line == '#';
}

// Runs one problem; a line that is no problem is reported and not counted.
void RunProblem(const char* line, const char* text, int lineNumber, FILE* unsolved, Tally& tally,
                const SearchRequest& request) {
    Print(0, "Problem %d:\n", tally.problems + 1);
    EpdMoves wanted;
    Position* p = NewPosition(text, false, &wanted);
    const char* reason = !Playable(p)                              ? "not a legal position"
                         : !(wanted.best[0] || wanted.avoid[0]) ? "no best or avoid move"
                                                            : nullptr;
    if (reason) {
        Print(0, "Skipping line %d: %s.\n", lineNumber, reason);
        FreePosition(p);
        return;
    }
    // Counted only after the skip check, so skipped lines leave the averages alone and the
    // division by problems below never meets zero.
    tally.problems++;
    ShowBoardWithThreats(p);
    SearchResult result = Think(p, request);
    int move = result.bestMove;
    // The avoid list counts only when it has entries; otherwise a wrong answer to a problem with
    // best moves alone would pass as solved.
    bool solved = Contains(wanted.best, move) || (wanted.avoid[0] && !Contains(wanted.avoid, move));
    if (solved) {
        int t = std::min(result.bestMoveTime, 900);
        Print(0, "solved!\n");
        tally.solved++;
        tally.timeSum += t;
        tally.lct2 += Lct2Points(t);
    } else {
        Print(0, "not solved!\n");
        tally.timeSum += 900;
        if (unsolved) fputs(line, unsolved);
    }
    int q = tally.timeSum / 1020;
    // One problem solved at 20 and one missed give timeSum 920: BT2630 is 2630 - 460 = 2170, LCT2
    // is 1900 + 25 = 1925, and BS2830 stays 2830 because 920 / 1020 is 0.
    Print(0, "solved %d out of %d  (BT2630 = %d, LCT2 = %d, BS2830 = %d)\n", tally.solved, tally.problems,
          2630 - tally.timeSum / tally.problems, tally.lct2, 2830 - q * q);
    Print(0, "-----------------------------------------------\n\n");
    FreePosition(p);
}

// The engine's own timed search of request, whatever the game's mode is.
SearchRequest TimedRequest(const SearchRequest& request) {
    SearchRequest timed = request;
    timed.mode = ModeNormal;
    return timed;
}

}  // namespace

void RunTestSuite(const char* fileName, const SearchRequest& base) {
    if (!fileName) {
        Print(0, "Usage: test <filename>\n");
        return;
    }
    FILE* in = OpenInputFile(fileName);
    if (!in) {
        Print(0, "Couldn't open %s for input.\n", fileName);
        return;
    }
    FILE* unsolved = fopen(UnsolvedFile, "w");
    const SearchRequest request = TimedRequest(base);
    Tally tally;
    static char line[EpdLineSize], text[EpdLineSize];
    int lineNumber = 0;
    // Whole lines: a long line must not turn into several problems, nor
    // an endless one fill the memory.
    while (ReadFileLine(in, line, EpdLineSize)) {
        lineNumber++;
        // A full buffer without a newline at its end means the line was cut; 65534 characters plus
        // the newline still fit.
        if (strlen(line) == EpdLineSize - 1 && line[EpdLineSize - 2] != '\n') {
            Print(0, "Skipping line %d: too long.\n", lineNumber);
            continue;
        }
        strcpy(text, line);
        text[strcspn(text, "\r\n")] = '\0';
        if (!BlankOrComment(text)) RunProblem(line, text, lineNumber, unsolved, tally, request);
    }
    fclose(in);
    if (unsolved) fclose(unsolved);
}

void AnnotateGames(const char* fileName, int sides, const char* outName, const SearchRequest& base) {
    FILE* in = OpenInputFile(fileName);
    if (!in) {
        Print(0, "Couldn't open %s\n", fileName);
        return;
    }
    std::string output = outName ? outName : AnnotationFileName(fileName);
    FILE* out = OpenAnnotationFile(in, output.c_str());
    if (!out) {
        Print(0, "Couldn't open %s for output.\n", output.c_str());
        fclose(in);
        return;
    }
    // The move reader keeps a partly read line between calls, and one left from an earlier file
    // would otherwise be read as moves of this one.
    ResetPgnReader();
    const SearchRequest request = TimedRequest(base);
    PgnHeader header;
    std::string tagLines;
    while (ReadPgnHeader(in, &header, &tagLines) == 0) {
        // A game Kiv cannot play is left out (said why).
        Position* p = NewGamePosition(header);
        if (!p) continue;
        AnnotatedGame game;
        BeginAnnotatedGame(&game, out, tagLines, header.result, p);
        char word[PgnTokenSize];
        while (NextPgnMove(in, word) == 0) {
            int move = ParseSAN(word, p);
            // Games longer than the history allows end their annotation here.
            if (!move || p->Ply >= MaxGamePly) continue;
            ShowBoardWithThreats(p);
            Print(0, "%s(%d): ", p->ToMove == White ? "White" : "Black", p->Ply / 2 + 1);
            Print(0, "%s\n", MoveToSAN(p, move));
            SearchLine line;
            bool searched = false;
            if (sides == 2 || sides == p->ToMove) searched = TakeSearchLine(Think(p, request), &line);
            // Must come before MakeMove, because the move is written from the position it is
            // played in; without a search result the move goes out bare.
            WriteAnnotatedMove(&game, p, move, searched ? &line : nullptr, request);
            MakeMove(p, move);
        }
        EndAnnotatedGame(&game);
        FreePosition(p);
    }
    fclose(in);
    fclose(out);
}
