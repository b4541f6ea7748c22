// The main loop: a state machine over engineState.
#pragma once

// Runs until StateQuit (the end of input), then releases the game.
void MainLoop();
