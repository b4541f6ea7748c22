// What the UCI front end prints about a search: moves in UCI's text, score
// fields, the info lines of its reporter.
#pragma once

#include "search/report.h"

// A UCI move text ("e2e4", "e1g1", "e7e8q"), "0000" for no move; in a
// Chess960 game (any position of it) castling is the king taking its rook
// ("e1h1"), as UCI_Chess960 asks.
struct UciMove {
    char text[8];
};
UciMove UciMoveText(const Position* game, int move);

// The score field of an info line: "cp N" or "mate N" (moves, negative when
// the side to move is mated).
struct UciScore {
    char text[24];
};
UciScore UciScoreText(int score);

// Sends one line of the protocol (a newline is added).
void SendUci(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The UCI reporter: a line per iteration and per new best move from the
// first iteration on, "currmove" lines once the search has run a second,
// the closing statistics as one info line.
class UciReport final : public SearchReporter {
public:
    constexpr UciReport() : SearchReporter(true) {}
    void Progress(Position* root, int depth, unsigned time, int index, int count, int move) const override;
    void Line(const ThinkingLine& line) const override;
    void Finished(const SearchStatistics& statistics) const override;
};
extern const UciReport UciReporter;
