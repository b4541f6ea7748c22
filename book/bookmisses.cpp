/*
 * Passes a side's turn to ChooseOpeningMove until its misses reach the limit, where the count then
 * stays.
 */
#include "book/bookmisses.h"

int AskBook(BookMisses& misses, PolyglotBook& polyglot, Databases& databases, Position* p) {
    int side = p->ToMove;
    if (!misses.MayAsk(side)) return 0;
    int move = ChooseOpeningMove(polyglot, databases, p);
    misses.count[side] = move ? 0 : misses.count[side] + 1;
    return move;
}
