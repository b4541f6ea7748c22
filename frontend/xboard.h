// The xboard front end (Chess Engine Communication Protocol, version 2):
// the commands it adds to the console's, its replies, the state of a game
// the interface runs, and its report of a search.
#pragma once

#include "frontend/commands.h"
#include "search/report.h"

// Consulted before the console's command table in xboard mode.
extern const Command xboardCommandTable[];

// Takes over from the console: protocol mode with "# " comments, the
// xboard report of searches.
void EnterXboardMode();

// Thinking lines as interfaces read them: scores in centipawns from the
// side to move at the root (the engine's side when it plays), mates as
// 100000 + N and -100000 - N moves, a bound's score with "!" (fail high) or
// "?" (fail low) after its move, from the first iteration on. The
// console's lines still go to the log.
extern const SearchReporter XboardReporter;
int XboardScore(int score);

// "Error (REASON): COMMAND [ARGUMENT]", the reply to a command refused.
void SendError(const char* reason, const char* command, const char* argument);

// The reply to a line that is neither a legal move nor a command (line as
// ParseInput left it): "Illegal move: X" when its first word reads as a
// move, "Error (unknown command): X" otherwise; nothing for a blank line.
void RejectLine(const char* line);

// Whether the game is over: by rule on the board, or by a result the
// interface sent. Until a new game or a changed position the engine then
// neither thinks nor ponders.
bool GameEnded();
// Sends the result of a game that ended on the board, once for that
// position, while the engine plays (not in force mode or analysis).
void AnnounceResult(const char* result);
