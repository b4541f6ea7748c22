// What the engine prints while and after it searches: scores, times,
// numbered moves, thinking lines and the statistics block.
#pragma once

#include <string>

#include "board/position.h"
#include "search/report.h"

// The moves to the mate of a mate score (beyond +-100000), for either side.
int MateMoves(int score);
// Score text: "+M3"/"-M2" for mates, else "+1.250" style (pawn = 1000).
// Each text routine returns a static buffer that its next call overwrites.
const char* ScoreText(int score);
// The move in SAN with its move number: "12. Nf3" or "12. .. Nf6".
const char* NumberedMove(Position* p, int move);
// A principal variation as SAN with move numbers ("12. Nf3 Nf6 13. d4 "),
// played out on root and taken back; "<ill>" stands for a last move that
// leaves its king in check.
const char* PvText(Position* root, const int* moves, int length, bool endsIllegal);
// Prints a principal variation wrapped at column 79, continuation lines
// indented by 20 blanks.
void PrintPV(const char* pv);
// One thinking line (score from White's view), and with post its one-line
// interface form. A search of several lines gives the console line the
// number of its line before the variation ("[2] 12. Nf3 ..."); the
// interface form stays as it is. line 0: a search of one line.
void PrintThinking(bool post, const char* pv, int score, unsigned time, int depth, long long nodes, int line = 0);
// The console's thinking line alone.
void PrintThinkingLine(const char* pv, int score, unsigned time, int depth, int line = 0);
// A principal variation as a one-line interface form carries it: at most 80
// characters, ending at a blank that does not follow a move number's dot.
std::string PostedPv(const char* pv);
// The overwritten progress line before a root move is searched.
void PrintProgress(int depth, unsigned time, int index, int count, const char* move);
// The notes of a first root move failing low and of a later one failing
// high; post and line as for PrintThinking.
void PrintFailLow(bool post, int depth, unsigned time, long long nodes, const char* move, int line = 0);
void PrintFailHigh(bool post, int depth, unsigned time, long long nodes, const char* move, int line = 0);
// The console's part of those notes alone; mark is "---" or "+++".
void PrintRootNote(int depth, unsigned time, const char* mark, const char* move, int line = 0);

void PrintStatistics(const SearchStatistics& s);

// The console's header before a search and its progress line.
void ConsoleSearchStart();
void ConsoleProgress(Position* root, int depth, unsigned time, int index, int count, int move);

// The console's report of a search: the lines above, with scores from
// White's view, and the one-line forms for an interface while post (the
// engine's post mode) is set.
class ConsoleReport final : public SearchReporter {
public:
    explicit constexpr ConsoleReport(const bool& postMode) : SearchReporter(false), post(postMode) {}
    void Started() const override;
    void Progress(Position* root, int depth, unsigned time, int index, int count, int move) const override;
    void Line(const ThinkingLine& line) const override;
    void Finished(const SearchStatistics& statistics) const override;

private:
    const bool& post;
};
