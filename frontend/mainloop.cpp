#include "frontend/mainloop.h"

#include <cstring>

#include "board/status.h"
#include "frontend/commands.h"
#include "frontend/engineturn.h"
#include "frontend/exclusions.h"
#include "frontend/searchinput.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "frontend/wire.h"
#include "frontend/xboard.h"
#include "records/pgnwrite.h"
#include "search/driver.h"

namespace {

// Whether a line opens an interface's protocol.
bool OpensProtocol(const char* line) {
    size_t start = strspn(line, " \t");
    size_t length = strcspn(line + start, " \t\r\n");
    return (length == 6 && strncmp(line + start, "xboard", 6) == 0) ||
           (length == 3 && strncmp(line + start, "uci", 3) == 0);
}

// Handles the line a search kept, or reads one. A move outside analysis
// is the engine's cue unless in force mode.
void InputStep(Engine& engine) {
    char line[1023];
    if (!TakePendingLine(engine, line, sizeof line)) {
        Position* p = engine.game;
        if (!ProtocolMode()) Print(0, "%s(%d): ", p->ToMove == White ? "White" : "Black", p->Ply / 2 + 1);
        if (!engine.reader.ReadLine(line, sizeof line)) {
            ReleaseOutput();
            engine.state = StateQuit;
            return;
        }
        // The first line tells who reads: a person sees the start-up text.
        if (OutputHeld() && !OpensProtocol(line)) ReleaseOutput();
    }
    ParsedInput parsed;
    if (!ParseInput(engine, line, &parsed)) {
        if (engine.xboardMode) RejectLine(line);
        return;
    }
    ExecuteInput(engine, parsed);
    if (parsed.move && !engine.forceMode && engine.state != StateAnalyze) engine.state = StateEngineMove;
}

void AnalyzeStep(Engine& engine) {
    // A finished game is not analysed: the interface's next line is awaited.
    if (engine.xboardMode && GameEnded(engine)) {
        InputStep(engine);
        return;
    }
    int ply = engine.game->Ply;
    uint64_t key = engine.game->HashKey;
    SearchRequest request = engine.NewSearchRequest(ModeAnalyze);
    LimitRootMoves(engine, request, true);
    SearchResult result = Think(engine.game, request);
    engine.lastSearchMode = result.mode;
    engine.analysisMove = result.PrincipalMove();
    // An analysis that met the end of input goes back to reading, which
    // then ends the loop.
    if (engine.reader.Ended()) {
        engine.state = StateInput;
        return;
    }
    // An analysis that came to its own end (its depth limit) would only be
    // repeated as it was: it waits for the next line instead.
    if (result.mode == ModeAnalyze && engine.game->Ply == ply && engine.game->HashKey == key) {
        if (engine.xboardMode)
            InputStep(engine);
        else
            AwaitAnalysisInput(engine);
    }
}

// After a game has ended the engine neither thinks nor ponders (xboard: the
// interface decides when a game is over, also by a result it sends).
bool MayPlay(Engine& engine) {
    if (!engine.xboardMode || !GameEnded(engine)) return true;
    engine.state = StateInput;
    return false;
}

// One step of the state machine.
void Step(Engine& engine) {
    switch (engine.state) {
        case StateInput:
            InputStep(engine);
            break;
        case StateEngineMove:
            if (!MayPlay(engine)) break;
            engine.side = engine.game->ToMove;
            EngineMove(engine);
            engine.state = (engine.easyMode || engine.forceMode) ? StateInput : StatePonder;
            break;
        case StatePonder:
            if (!MayPlay(engine)) break;
            switch (Ponder(engine)) {
                case 0: engine.state = StateInput; break;
                case 1: engine.state = engine.forceMode ? StateInput : StateEngineMove; break;
                default: engine.state = engine.easyMode ? StateInput : StatePonder; break;
            }
            break;
        case StateAnalyze:
            AnalyzeStep(engine);
            break;
    }
}

}  // namespace

void MainLoop(Engine& engine) {
    engine.state = StateInput;
    engine.side = Black;
    while (engine.state != StateQuit) {
        if (engine.autoSave) AutoSaveGame(engine.databases.eco, engine.game, engine.Players());
        // A line a search kept comes before anything else.
        if (engine.pending.waiting)
            InputStep(engine);
        else
            Step(engine);
        if (const char* result = GameResult(engine.game)) {
            if (engine.xboardMode) {
                AnnounceResult(engine, result);
            } else {
                Print(0, "%s\n", result);
                if (engine.state == StateAnalyze) engine.state = StateInput;
            }
        }
    }
}
