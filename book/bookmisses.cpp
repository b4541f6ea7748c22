#include "book/bookmisses.h"

#include "book/polyglot.h"

int AskBook(BookMisses& misses, Position* p) {
    int side = p->ToMove;
    if (!misses.MayAsk(side)) return 0;
    int move = ChooseOpeningMove(p);
    misses.count[side] = move ? 0 : misses.count[side] + 1;
    return move;
}
