/*
 * Defines the front end's shared state with the values it has before any command runs.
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
char opponentName[1025] = "Opponent";

// White's name comes first.
GamePlayers CurrentPlayers() {
    return engineSide == White ? GamePlayers{EngineName, opponentName} : GamePlayers{opponentName, EngineName};
}
