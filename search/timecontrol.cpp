#include "search/timecontrol.h"

int movesPerControl = 60;
int controlTime = 300;
int increment = 0;
int movesToGo[2] = {60, 60};
int clockTime[2] = {300, 300};
bool secondControlPending = false;
int secondMoves = 0;
int secondTime = 0;

// The clocks are not kept until the time control lands.
void UpdateClock(const Position*, int) {}
