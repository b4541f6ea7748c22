/*
 * Turns what a search reports into text for the console and, while post is set, into one-line
 * forms for an interface. ConsoleReport receives the events, the text routines build scores, moves
 * and variations, and the Print functions lay them out. Each text routine here has its own static
 * buffer, so a variation from PvText survives the ScoreText call made while it is printed.
 */
#include "frontend/thinking.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/text.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "base/output.h"
#include "search/scores.h"

namespace {

// The fixed part of a thinking line ("%2d  %s %7s  ") is 20 characters.
constexpr int PvIndent = 20;
constexpr int PvCopySize = 512;
constexpr int XboardPvLength = 80;
// Room kept free at the end of the principal variation's text: one more move
// with its number fits.
constexpr size_t PvTextSize = 2048;
constexpr size_t PvReserve = 40;

// No probes give 0 instead of a division by zero. The result is cut, not rounded: 2 hits in 3
// probes are 66.
int Percent(long long hits, long long probes) { return probes ? static_cast<int>(hits * 100 / probes) : 0; }

// What the console shows before a line's variation: "[2] ", or nothing in a
// search of one line.
std::string LineMark(int line) { return line ? "[" + std::to_string(line) + "] " : ""; }

}  // namespace

// A score of Infinity - 5 gives (5 + 1) / 2 = 3 moves, and -(Infinity - 4) gives (4 + 1) / 2 = 2.
int MateMoves(int score) {
    // Mate in n plies is mate in (n + 1) / 2 moves, whichever side moves first.
    return (Infinity - (score < 0 ? -score : score) + 1) / 2;
}

// A score of exactly MateBound carries no distance, so it gets no move count. The sign is written
// apart from the digits, which keeps it when the whole part is 0: -50 becomes "-0.050".
const char* ScoreText(int score) {
    static char text[16];
    if (score > MateBound)
        snprintf(text, sizeof text, "+M%d", MateMoves(score));
    else if (score < -MateBound)
        snprintf(text, sizeof text, "-M%d", MateMoves(score));
    else if (score == MateBound)
        snprintf(text, sizeof text, "+Mate");
    else if (score == -MateBound)
        snprintf(text, sizeof text, "-Mate");
    else if (score < 0)
        snprintf(text, sizeof text, "-%d.%03d", -score / 1000, -score % 1000);
    else
        snprintf(text, sizeof text, "+%d.%03d", score / 1000, score % 1000);
    return text;
}

// Both sums also hold for a game that Black begins: there Ply 0 gives Black move 1, and Ply 1
// gives White (1 + 1) / 2 + 1 = 2.
const char* NumberedMove(Position* p, int move) {
    static char text[32];
    const char* san = MoveToSAN(p, move);
    if (p->ToMove == White)
        snprintf(text, sizeof text, "%d. %s", (p->Ply + 1) / 2 + 1, san);
    else
        snprintf(text, sizeof text, "%d. .. %s", p->Ply / 2 + 1, san);
    return text;
}

const char* PvText(Position* root, const int* moves, int length, bool endsIllegal) {
    static char text[PvTextSize];
    size_t used = 0;
    auto append = [&](const char* format, auto... values) {
        // snprintf returns the length the whole text would have had, so used is held at the
        // terminator; otherwise the remaining size could wrap round to a huge value.
        int n = snprintf(text + used, sizeof text - used, format, values...);
        if (n > 0) used = std::min(used + n, sizeof text - 1);
    };
    text[0] = '\0';
    if (length < 1) return text;
    append("%s ", NumberedMove(root, moves[0]));
    int made = 0;
    MakeMove(root, moves[made++]);
    // Stops while a move and its number still fit, so a long variation ends on a whole move.
    for (int i = 1; i < length && used + PvReserve <= sizeof text; i++) {
        if (root->ToMove == White) append("%d. ", (root->Ply + 1) / 2 + 1);
        // The illegal move is neither written as SAN nor made, so made does not count it and the
        // loop below takes back just the moves played.
        if (i == length - 1 && endsIllegal) {
            append("%s", "<ill>");
            break;
        }
        // The SAN has to be built before the move is made, since it describes the move from the
        // position it is played in.
        append("%s ", MoveToSAN(root, moves[i]));
        MakeMove(root, moves[made++]);
    }
    while (made > 0) UnmakeMove(root, moves[--made]);
    return text;
}

void PrintPV(const char* pv) {
    // A longer text is cut after its last whole word that fits the copy.
    char copy[PvCopySize];
    size_t length = strlen(pv);
    if (length >= sizeof copy) {
        // The search for a blank starts at index 511, the last that leaves room for the
        // terminator. Text without a blank up to there is dropped whole.
        length = sizeof copy - 1;
        while (length > 0 && pv[length] != ' ') length--;
    }
    memcpy(copy, pv, length);
    copy[length] = '\0';

    int column = PvIndent + 1;
    char* cursor = copy;
    for (;;) {
        char* blank = strchr(cursor, ' ');
        if (blank) *blank = '\0';
        int wordLength = static_cast<int>(strlen(cursor));
        column += wordLength;
        // column is where the next character goes, counted from 1. A 5-letter word at column 74
        // would bring it to 79, so the word moves to a new line and column restarts at 5 + 21 =
        // 26.
        if (column >= 79) {
            Print(1, "\n%*s", PvIndent, "");
            column = wordLength + PvIndent + 1;
        }
        Print(1, "%s ", cursor);
        column++;
        if (!blank) break;
        cursor = blank + 1;
    }
    Print(1, "\n");
}

void PrintThinkingLine(const char* pv, int score, unsigned time, int depth, int line) {
    Print(1, "%2d  %s %7s  ", depth, TimeText(time), ScoreText(score));
    PrintPV((LineMark(line) + pv).c_str());
}

std::string PostedPv(const char* pv) {
    std::string line(pv);
    if (line.size() > XboardPvLength) {
        // End at a blank that does not follow a move number's dot.
        size_t cut = XboardPvLength;
        while (cut > 1 && !(line[cut] == ' ' && line[cut - 1] != '.')) cut--;
        line.resize(cut > 1 ? cut : 1);
    }
    return line;
}

void PrintThinking(bool post, const char* pv, int score, unsigned time, int depth, long long nodes, int line) {
    PrintThinkingLine(pv, score, time, depth, line);
    if (!post) return;
    // Scores count 1000 to a pawn, so 1250 is sent as 125. The clamp sends mate scores as 9999 or
    // -9999.
    int centipawns = std::clamp(score / 10, -9999, 9999);
    SendNoLog("%d %d %u %lld %s\n", depth, centipawns, time, nodes, PostedPv(pv).c_str());
}

void PrintProgress(int depth, unsigned time, int index, int count, const char* move) {
    // The carriage return lets the next output overwrite this line, and the blanks before it wipe
    // the end of a longer move shown earlier.
    PrintNoLog(2, "%2d  %s   %2d/%2d  %s      \r", depth, TimeText(time), index, count, move);
}

void PrintRootNote(int depth, unsigned time, const char* mark, const char* move, int line) {
    Print(1, "%2d  %s     %s  %s%s\n", depth, TimeText(time), mark, LineMark(line).c_str(), move);
}

void PrintFailLow(bool post, int depth, unsigned time, long long nodes, const char* move, int line) {
    PrintRootNote(depth, time, "---", move, line);
    // No score reaches this function, so the score field is a fixed 0 and the "?" after the move
    // tells the interface that it failed low.
    if (post) SendNoLog("%d 0 %u %lld %s?\n", depth, time, nodes, move);
}

void PrintFailHigh(bool post, int depth, unsigned time, long long nodes, const char* move, int line) {
    PrintRootNote(depth, time, "+++", move, line);
    if (post) SendNoLog("%d 0 %u %lld %s!\n", depth, time, nodes, move);
}

void PrintStatistics(const SearchStatistics& s) {
    double seconds = s.time / 100.0;
    // The 1 added to the divisor keeps searches below 100 nodes from dividing by zero, at the
    // price of a slightly low percentage: 5000 of 10000 nodes show as 49.
    Print(2, "Nodes = %lld, QPerc: %lld %%, time = %g secs, %.1f kN/s\n", s.nodes,
          s.quiesceNodes / (s.nodes / 100 + 1), seconds, s.nodes / seconds / 1000);
    const long long* e = s.extensions;
    Print(2,
          "Extensions: Check: %lld  DblChk: %lld  DiscChk: %lld  SingReply: %lld\n"
          "            Recapture: %lld   Passed Pawn: %lld   Zugzwang: %lld\n",
          e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
    Print(2,
          "Hashing: Trans: %lld/%lld = %d %%   Pawn: %lld/%lld = %d %%\n"
          "         Eval: %lld/%lld = %d %%\n",
          s.transHits, s.transProbes, Percent(s.transHits, s.transProbes), s.pawnHits, s.pawnProbes,
          Percent(s.pawnHits, s.pawnProbes), s.evalHits, s.evalProbes, Percent(s.evalHits, s.evalProbes));
    if (s.tbProbes) Print(2, "EGTB Hits/Probes = %lld/%lld\n", s.tbHits, s.tbProbes);
    Print(1, "Hashtable 1:  entries = %d, use = %d\n", s.transEntries, s.transUsed);
}

void ConsoleSearchStart() { Print(1, "It    Time   Score  principal Variation\n"); }

void ConsoleProgress(Position* root, int depth, unsigned time, int index, int count, int move) {
    PrintProgress(depth, time, index, count, NumberedMove(root, move));
}

void ConsoleReport::Started() const { ConsoleSearchStart(); }

void ConsoleReport::Progress(Position* root, int depth, unsigned time, int index, int count, int move) const {
    ConsoleProgress(root, depth, time, index, count, move);
}

void ConsoleReport::Line(const ThinkingLine& l) const {
    switch (l.bound) {
        case BoundExact: {
            // The score comes from the side to move at the root: 500 with Black to move is printed
            // as "-0.500".
            int whiteScore = l.root->ToMove == White ? l.score : -l.score;
            PrintThinking(post, PvText(l.root, l.pv, l.pvLength, l.pvEndsIllegal), whiteScore, l.time, l.depth,
                          l.nodes, l.line);
            break;
        }
        case BoundLower: PrintFailHigh(post, l.depth, l.time, l.nodes, NumberedMove(l.root, l.pv[0]), l.line); break;
        case BoundUpper: PrintFailLow(post, l.depth, l.time, l.nodes, NumberedMove(l.root, l.pv[0]), l.line); break;
    }
}

void ConsoleReport::Finished(const SearchStatistics& statistics) const { PrintStatistics(statistics); }
