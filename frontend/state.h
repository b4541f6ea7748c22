// The front end's process-wide state: the game, the main-loop state and the
// modes the commands switch.
#pragma once

#include "board/position.h"
#include "records/pgnwrite.h"
#include "search/control.h"

constexpr int StateInput = 0;
constexpr int StateEngineMove = 1;
constexpr int StatePonder = 2;
constexpr int StateAnalyze = 3;
constexpr int StateQuit = 4;

extern Position* currentPosition;
extern int engineState;
extern int engineSide;
extern bool xboardMode;
extern bool forceMode;
extern bool easyMode;
extern bool autoSave;  // also book learning: the saved games are learned at the next start
// Whether the engine plays book moves.
extern bool bookEnabled;
extern char opponentName[1025];
// The engine and its opponent by the colours they play, for saved games.
GamePlayers CurrentPlayers();
