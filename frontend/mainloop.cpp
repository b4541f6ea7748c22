#include "frontend/mainloop.h"

#include <cstring>

#include "board/status.h"
#include "frontend/commands.h"
#include "frontend/engineturn.h"
#include "frontend/exclusions.h"
#include "frontend/input.h"
#include "base/output.h"
#include "frontend/state.h"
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
void InputStep() {
    char line[1023];
    if (!TakePendingLine(line, sizeof line)) {
        Position* p = currentPosition;
        if (!ProtocolMode()) Print(0, "%s(%d): ", p->ToMove == White ? "White" : "Black", p->Ply / 2 + 1);
        if (!ReadLine(line, sizeof line)) {
            ReleaseOutput();
            engineState = StateQuit;
            return;
        }
        // The first line tells who reads: a person sees the start-up text.
        if (OutputHeld() && !OpensProtocol(line)) ReleaseOutput();
    }
    ParsedInput parsed;
    if (!ParseInput(line, &parsed)) {
        if (xboardMode) RejectLine(line);
        return;
    }
    ExecuteInput(parsed);
    if (parsed.move && !forceMode && engineState != StateAnalyze) engineState = StateEngineMove;
}

void AnalyzeStep() {
    // A finished game is not analysed: the interface's next line is awaited.
    if (xboardMode && GameEnded()) {
        InputStep();
        return;
    }
    int ply = currentPosition->Ply;
    uint64_t key = currentPosition->HashKey;
    SearchRequest request = NewSearchRequest(ModeAnalyze);
    LimitRootMoves(request, true);
    SearchResult result = Think(currentPosition, request);
    lastSearchMode = result.mode;
    analysisMove = result.PrincipalMove();
    // An analysis that met the end of input goes back to reading, which
    // then ends the loop.
    if (InputEnded()) {
        engineState = StateInput;
        return;
    }
    // An analysis that came to its own end (its depth limit) would only be
    // repeated as it was: it waits for the next line instead.
    if (result.mode == ModeAnalyze && currentPosition->Ply == ply && currentPosition->HashKey == key) {
        if (xboardMode)
            InputStep();
        else
            AwaitAnalysisInput();
    }
}

// After a game has ended the engine neither thinks nor ponders (xboard: the
// interface decides when a game is over, also by a result it sends).
bool MayPlay() {
    if (!xboardMode || !GameEnded()) return true;
    engineState = StateInput;
    return false;
}

// One step of the state machine.
void Step() {
    switch (engineState) {
        case StateInput:
            InputStep();
            break;
        case StateEngineMove:
            if (!MayPlay()) break;
            engineSide = currentPosition->ToMove;
            EngineMove(currentPosition);
            engineState = (easyMode || forceMode) ? StateInput : StatePonder;
            break;
        case StatePonder:
            if (!MayPlay()) break;
            switch (Ponder(currentPosition)) {
                case 0: engineState = StateInput; break;
                case 1: engineState = forceMode ? StateInput : StateEngineMove; break;
                default: engineState = easyMode ? StateInput : StatePonder; break;
            }
            break;
        case StateAnalyze:
            AnalyzeStep();
            break;
    }
}

}  // namespace

void MainLoop() {
    currentPosition = NewPosition(InitialFen);
    currentPosition->BookMisses[White] = currentPosition->BookMisses[Black] = 0;
    engineState = StateInput;
    engineSide = Black;
    while (engineState != StateQuit) {
        if (autoSave) AutoSaveGame(currentPosition, CurrentPlayers());
        // A line a search kept comes before anything else.
        if (LinePending())
            InputStep();
        else
            Step();
        if (const char* result = GameResult(currentPosition)) {
            if (xboardMode) {
                AnnounceResult(result);
            } else {
                Print(0, "%s\n", result);
                if (engineState == StateAnalyze) engineState = StateInput;
            }
        }
    }
    FreePosition(currentPosition);
    currentPosition = nullptr;
}
