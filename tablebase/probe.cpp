#include "tablebase/probe.h"

int tbMaxMen = 0;
Shared<int> tbHits, tbProbes;

// No tables until the tablebase work lands.
void TbInitialize(const char*) {}
int TbProbe(const Position*, int*, int) { return 0; }
