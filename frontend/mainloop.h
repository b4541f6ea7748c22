// The main loop: a state machine over the engine's state.
#pragma once

struct Engine;

// Reads and plays until StateQuit (the end of input, quit, or the end of a
// UCI session).
void MainLoop(Engine& engine);
