#include "frontend/state.h"

Position* currentPosition = nullptr;
int engineState = StateInput;
int engineSide = Black;
bool xboardMode = false;
bool forceMode = false;
bool easyMode = false;
bool autoSave = false;
bool bookEnabled = true;
char opponentName[1025] = "Opponent";
