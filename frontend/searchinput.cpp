#include "frontend/searchinput.h"

#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "frontend/commands.h"
#include "frontend/engine.h"
#include "frontend/wire.h"
#include "search/running.h"
#include "search/searchdata.h"

namespace {

// The line the poll reads during a search: moves and commands are short.
// An interface sends longer ones (setboard with a FEN), read whole.
constexpr int SearchLineSize = 64;
constexpr int InterfaceLineSize = sizeof(PendingLine::text);

// Keeps the line for the main loop and ends the search: the engine's own
// search plays its best move first, others play nothing. Reading stops
// with it, so that the lines after it keep their order.
int Defer(Engine& engine, const char* line, RunningSearch& search) {
    snprintf(engine.pending.text, sizeof engine.pending.text, "%s", line);
    engine.pending.waiting = true;
    if (search.Mode() != ModeNormal) search.Abandon();
    return 1;
}

// Handles a line read during a search: 1 or 0 for the poll to return at
// once, -1 to go on with the time check. Outside xboard mode a line the
// search cannot take is dropped; an interface's is kept for after it.
int HandleSearchLine(Engine& engine, char* line, RunningSearch& search) {
    if (line[0] == '.') {
        const SearchData* sd = search.master;
        SendNoLog("stat01: %d %d %d %d %d\n", static_cast<int>(search.Elapsed()), static_cast<int>(search.Nodes()),
                  sd->iteration, sd->rootMoveCount - sd->rootMoveIndex - 1, sd->rootMoveCount);
    }
    char whole[InterfaceLineSize];
    if (engine.xboardMode) snprintf(whole, sizeof whole, "%s", line);
    ParsedInput parsed;
    if (!ParseInput(engine, line, &parsed)) {
        if (engine.xboardMode) RejectLine(line);
        return -1;
    }
    if (parsed.move) {
        switch (search.Mode()) {
            case ModePonder:
                if (parsed.move == search.request.expectedMove) {
                    engine.ponderHit = true;
                    Print(1, "OK!\n");
                    return search.PonderHit(engine.clock);
                }
                engine.opponentMove = parsed.move;
                engine.ponderHit = false;
                return 1;
            case ModePuzzle:
                engine.opponentMove = parsed.move;
                return 1;
            case ModeAnalyze:
                ExecuteInput(engine, parsed);
                return 1;
            default:  // the engine's own search: a move now is dropped
                return engine.xboardMode ? Defer(engine, whole, search) : -1;
        }
    }
    bool now = parsed.duringSearch && !(parsed.waitsForMove && search.Mode() == ModeNormal);
    if (!now) {
        if (parsed.xboardCommand) return Defer(engine, whole, search);
        // The console's own tools (perft, test, ...) are no part of a game.
        if (engine.xboardMode) Send("Error (command not legal now): %s\n", line + strspn(line, " \t"));
        return -1;
    }
    ExecuteInput(engine, parsed);
    if (!parsed.abortsSearch) return -1;
    search.Abandon();
    return 1;
}

}  // namespace

int ConsoleInput::Poll(RunningSearch& search) {
    engine.activeSearch = &search;
    engine.stopSearch = false;
    int answer = -1;
    if (!engine.reader.Ended() && !engine.pending.waiting && InputWaiting(engine, search.Mode())) {
        char line[InterfaceLineSize];
        if (engine.reader.ReadLine(line, engine.xboardMode ? InterfaceLineSize : SearchLineSize))
            answer = HandleSearchLine(engine, line, search);
    }
    if (engine.stopSearch) {
        search.Stop();
        answer = 1;
    }
    // With the input gone, a search without an end of its own would run
    // for ever; the engine's timed search still plays its move.
    if (answer < 0 && engine.reader.Ended() && search.Mode() != ModeNormal) {
        search.Abandon();
        answer = 1;
    }
    engine.activeSearch = nullptr;
    return answer;
}

int InputWaiting(const Engine& engine, int mode) {
    if (!LineReader::Terminal() && !engine.xboardMode && mode != ModePonder && mode != ModeAnalyze) return 0;
    return engine.reader.Waiting();
}

void AwaitAnalysisInput(Engine& engine) {
    char line[SearchLineSize];
    ParsedInput parsed;
    if (engine.reader.ReadLine(line, sizeof line) && ParseInput(engine, line, &parsed) &&
        (parsed.move || parsed.duringSearch))
        ExecuteInput(engine, parsed);
}

bool TakePendingLine(Engine& engine, char* buffer, int size) {
    if (!engine.pending.waiting) return false;
    snprintf(buffer, size, "%s", engine.pending.text);
    engine.pending.waiting = false;
    return true;
}
