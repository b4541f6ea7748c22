// The xboard front end (Chess Engine Communication Protocol, version 2):
// the commands it adds to the console's, the state of a game the interface
// runs, and its report of a search.
#pragma once

#include "frontend/commands.h"
#include "search/report.h"

struct Engine;

// Consulted before the console's command table in xboard mode.
extern const Command xboardCommandTable[];

// Takes over from the console: protocol mode with "# " comments, the
// xboard report of searches.
void EnterXboardMode(Engine& engine);

// Thinking lines as interfaces read them, while post (the engine's post
// mode) is set: scores in centipawns from the side to move at the root (the
// engine's side when it plays), mates as 100000 + N and -100000 - N moves, a
// bound's score with "!" (fail high) or "?" (fail low) after its move, from
// the first iteration on. The console's lines still go to the log.
class XboardReport final : public SearchReporter {
public:
    explicit constexpr XboardReport(const bool& postMode) : SearchReporter(true), post(postMode) {}
    void Started() const override;
    void Progress(Position* root, int depth, unsigned time, int index, int count, int move) const override;
    void Line(const ThinkingLine& line) const override;
    void Finished(const SearchStatistics& statistics) const override;

private:
    const bool& post;
};
int XboardScore(int score);

// Whether the game is over: by rule on the board, or by a result the
// interface sent. Until a new game or a changed position the engine then
// neither thinks nor ponders.
bool GameEnded(const Engine& engine);
// Sends the result of a game that ended on the board, once for that
// position, while the engine plays (not in force mode or analysis).
void AnnounceResult(Engine& engine, const char* result);
