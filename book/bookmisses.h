// When the engine asks its opening book in a game: once a side has had
// BookMissLimit turns in a row without a book move, the book rests for that
// side for the rest of the game, and a game set up from a position other
// than the start never asks it.
#pragma once

#include "board/position.h"
#include "book/polyglot.h"

constexpr int BookMissLimit = 3;

struct BookMisses {
    // A side's turns in a row without a book move.
    int count[2];

    // A game from the initial position: the book is asked for both sides.
    static constexpr BookMisses FromStart() { return {{0, 0}}; }
    // A game set up from elsewhere: the book is not asked.
    static constexpr BookMisses SetUp() { return {{BookMissLimit, BookMissLimit}}; }
    // Whether the book may still be asked for side.
    constexpr bool MayAsk(int side) const { return count[side] < BookMissLimit; }
};

// The book's move for the side to move in p when it may still be asked
// (ChooseOpeningMove), else 0; the answer counts for the side.
int AskBook(BookMisses& misses, PolyglotBook& polyglot, Databases& databases, Position* p);
