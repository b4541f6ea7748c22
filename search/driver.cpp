#include "search/driver.h"

// Until the search exists the engine finds no move.
int Think(Position*) { return 0; }
void StartHelpers(const Position*) {}
void StopHelpers() {}
