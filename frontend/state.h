// The front end's process-wide state: the game, the main-loop state, the
// modes the commands switch and the settings the searches it asks for take.
#pragma once

#include "board/position.h"
#include "records/pgnwrite.h"
#include "search/request.h"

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
// UCI_Chess960: the UCI front end sets up Chess960 positions, and writes
// castling as the king taking its rook.
extern bool uciChess960;
extern char opponentName[1025];
// The engine and its opponent by the colours they play, for saved games.
GamePlayers CurrentPlayers();

// The game's time control and clocks, set by the time commands.
extern GameClock gameClock;
// What ends the searches besides the clock: xboard's sd holds for the rest
// of the game; UCI sets the whole record at every go.
extern SearchLimits searchLimits;
// Search threads (numCPUs, the option Threads; below 2 one) and lines (MultiPV).
extern int numCPUs;
extern int multiPV;
// xboard's post: thinking lines go to the interface.
extern bool postMode;
// The reporter and the input poll of the front end that speaks now.
extern const SearchReporter* searchReporter;
extern SearchInput searchInput;
// A request for a search in mode with the settings above.
SearchRequest NewSearchRequest(int mode);

// Pondering: the opponent's move the engine ponders on, whether it came
// (a ponder hit), and the move that came instead of it.
extern int expectedMove;
extern bool ponderHit;
extern int opponentMove;
// The reply the engine's last search expects, to ponder on and to hint.
extern int ponderMove;
// The search whose input poll runs now (null between searches), the mode
// the front end's last search ended in, and the best move of the last
// analysis.
extern RunningSearch* activeSearch;
extern int lastSearchMode;
extern int analysisMove;
