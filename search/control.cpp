/*
 * Defines one process-wide word, unlike SearchControl, which each search owns.
 */
#include "search/control.h"

Shared<int> pollInterval;
