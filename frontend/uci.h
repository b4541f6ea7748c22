// The UCI front end: entered by the "uci" command, it keeps its own
// position (set by "position"), searches on "go" and answers with info
// lines and "bestmove"; it reads its input itself until "quit" or the end of
// input, also while it searches.
#pragma once

struct Engine;

// The handler of "uci": runs the UCI session; the main loop ends after it.
void HandleUci(Engine& engine, char* argument);
