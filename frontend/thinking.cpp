#include "frontend/thinking.h"

#include <cstdio>

#include "board/notation.h"

// A stand-in until the thinking output lands.
const char* NumberedMove(Position* p, int move) {
    static char text[32];
    if (p->ToMove == White)
        snprintf(text, sizeof text, "%d. %s", (p->Ply + 1) / 2 + 1, MoveToSAN(p, move));
    else
        snprintf(text, sizeof text, "%d. .. %s", p->Ply / 2 + 1, MoveToSAN(p, move));
    return text;
}
