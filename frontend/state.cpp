/*
 * Holds the front end's globals with their starting values. CurrentPlayers orders the two names by
 * the engine's colour, and NewSearchRequest fills a request from the settings as they stand at the
 * call.
 */
#include "frontend/state.h"

#include "base/version.h"

Position* currentPosition = nullptr;
int engineState = StateInput;
int engineSide = Black;
bool xboardMode = false;
bool forceMode = false;
bool easyMode = false;
bool autoSave = false;
bool bookEnabled = true;
bool uciChess960 = false;
char opponentName[1025] = "Opponent";

GameClock gameClock;
SearchLimits searchLimits;
int numCPUs = 0;
int multiPV = 1;
bool postMode = false;
const SearchReporter* searchReporter = nullptr;
SearchInput searchInput = nullptr;

int expectedMove = 0;
bool ponderHit = false;
int opponentMove = 0;
int ponderMove = 0;
RunningSearch* activeSearch = nullptr;
int lastSearchMode = ModeNormal;
int analysisMove = 0;

GamePlayers CurrentPlayers() {
    return engineSide == White ? GamePlayers{EngineName, opponentName} : GamePlayers{opponentName, EngineName};
}

// The global expectedMove is not passed on here, so a caller that ponders has to set the request's
// own field.
SearchRequest NewSearchRequest(int mode) {
    SearchRequest request;
    request.mode = mode;
    request.limits = searchLimits;
    request.clock = gameClock;
    request.lines = multiPV;
    request.threads = numCPUs;
    request.reporter = searchReporter;
    request.input = searchInput;
    return request;
}
