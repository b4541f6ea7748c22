#include "frontend/engineturn.h"

// Until the search exists the engine has no move to play or ponder on.
void EngineMove(Position*) {}
int Ponder(Position*) { return 0; }
