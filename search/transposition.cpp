#include "search/transposition.h"

void AllocateTransTable(int) {}
