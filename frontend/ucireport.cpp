/*
 * Turns what a search reports into lines of UCI text. The reporter's methods build info lines from
 * the current move, a thinking line or the closing statistics, UciMoveText and UciScoreText format
 * the fields, and the lines leave through SendUci. Times arrive in hundredths of a second and go
 * out in milliseconds.
 */
#include "frontend/ucireport.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "board/notation.h"
#include "frontend/thinking.h"
#include "search/scores.h"

namespace {

// Milliseconds for the search's hundredths of a second.
long long Milliseconds(unsigned time) { return 10LL * time; }

// With time in hundredths of a second, 5000 nodes in 25 give 20000. A search too short to measure
// has time 0 and reports 0, which avoids a division by zero.
long long NodesPerSecond(long long nodes, unsigned time) {
    return time ? nodes * 100 / time : 0;
}

// Appends to a line of the given size, never past its end.
struct LineBuilder {
    char* text;
    size_t size;
    size_t used = 0;
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (used + 1 >= size) return;
        va_list args;
        va_start(args, format);
        int n = vsnprintf(text + used, size - used, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text needed even when it was cut, so the sum is
        // capped at the index of the closing null.
        if (n > 0) used = std::min(used + n, size - 1);
    }
};

}  // namespace

void UciReport::Progress(Position* p, int depth, unsigned time, int index, int, int move) const {
    if (time < 100) return;
    SendUci("info depth %d currmove %s currmovenumber %d", depth, UciMoveText(p, move).text, index);
}

void UciReport::Line(const ThinkingLine& l) const {
    char text[MaxPvLength * 6 + 256];
    LineBuilder line{text, sizeof text};
    line.Add("info depth %d seldepth %d", l.depth, l.selDepth);
    if (l.line) line.Add(" multipv %d", l.line);
    line.Add(" score %s", UciScoreText(l.score).text);
    if (l.bound == BoundLower) line.Add(" lowerbound");
    if (l.bound == BoundUpper) line.Add(" upperbound");
    line.Add(" nodes %lld nps %lld time %lld hashfull %d tbhits %lld", l.nodes, NodesPerSecond(l.nodes, l.time),
             Milliseconds(l.time), l.hashPermill, l.tbHits);
    // A last move that leaves its own king in check is not part of the line.
    int length = l.pvEndsIllegal ? l.pvLength - 1 : l.pvLength;
    if (length > 0) line.Add(" pv");
    for (int i = 0; i < length; i++) line.Add(" %s", UciMoveText(l.root, l.pv[i]).text);
    SendUci("%s", text);
}

void UciReport::Finished(const SearchStatistics& s) const {
    int permill = s.transEntries ? static_cast<int>(1000LL * s.transUsed / s.transEntries) : 0;
    SendUci("info nodes %lld nps %lld time %lld hashfull %d tbhits %lld", s.nodes, NodesPerSecond(s.nodes, s.time),
            Milliseconds(s.time), permill, s.tbHits);
    // The console's statistics block, for the log.
    PrintStatistics(s);
}

UciMove UciMoveText(const Position* game, int move) {
    UciMove m;
    const char* text = !move ? "0000" : game->Chess960 ? MoveToChess960Text(game, move) : MoveToText(move);
    snprintf(m.text, sizeof m.text, "%s", text);
    // Promotions in lower case: e7e8q.
    for (char* c = m.text; *c; c++) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    return m;
}

// Mate scores lie as many plies below Infinity as the mate is away, and the rounding makes moves
// of them: Infinity - 3 gives (3 + 1) / 2, "mate 2". Other scores lose their last digit: 125 gives
// "cp 12".
UciScore UciScoreText(int score) {
    UciScore s;
    if (score > MateBound)
        snprintf(s.text, sizeof s.text, "mate %d", (Infinity - score + 1) / 2);
    else if (score < -MateBound)
        snprintf(s.text, sizeof s.text, "mate -%d", (Infinity + score + 1) / 2);
    else
        snprintf(s.text, sizeof s.text, "cp %d", score / 10);
    return s;
}

// The buffer is 256 bytes larger than the one in Line, so a full info line passes uncut. Send adds
// the newline, so even a cut text ends its line.
void SendUci(const char* format, ...) {
    char text[MaxPvLength * 6 + 512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Send("%s\n", text);
}

const UciReport UciReporter;
