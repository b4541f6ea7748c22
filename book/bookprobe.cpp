#include "book/bookprobe.h"

// No book until the book work lands.
int ChooseBookMove(Position*) { return 0; }
