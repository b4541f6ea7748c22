// The engine's turn and pondering, the two main-loop steps in which it plays.
#pragma once

struct Engine;

// Plays the engine's move on its game, or nothing (no legal move, a search
// ended by an aborting command, or a game as long as the history allows).
void EngineMove(Engine& engine);
// Thinks on the opponent's time: 0 nothing played, 1 the opponent's move
// (not the expected one) played, 2 the expected move and the reply played.
int Ponder(Engine& engine);
