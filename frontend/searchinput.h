// Input while a search runs, for the console and xboard front ends: the
// poll their requests name, and the line it keeps for the main loop.
#pragma once

#include "search/request.h"

struct Engine;

// An interface's line read during a search that only the main loop can
// handle (setboard, a time control, ...): it ends the search and waits, and
// the main loop takes it before it reads another.
struct PendingLine {
    char text[1023];
    bool waiting = false;
};

// The poll of standard input during a search: reads and handles a waiting
// line; 1 when the search must stop now, 0 when it must go on, -1 to leave
// it to the time rules.
class ConsoleInput final : public SearchInput {
public:
    explicit ConsoleInput(Engine& owner) : engine(owner) {}
    int Poll(RunningSearch& search) override;

private:
    Engine& engine;
};

// Non-zero when a line (or the end of input) waits on standard input and a
// search in mode reads it now. Redirected input outside xboard mode is read
// only in the searches that have no end of their own (ModePonder,
// ModeAnalyze): scripted commands keep their order around the engine's
// timed searches.
int InputWaiting(const Engine& engine, int mode);

// Waits for one line and handles it as an analysis would: a move is played
// on the game, the commands allowed during a search are run, others dropped.
void AwaitAnalysisInput(Engine& engine);

// The line a search kept, into buffer; false when none waits.
bool TakePendingLine(Engine& engine, char* buffer, int size);
