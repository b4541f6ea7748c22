// Static exchange evaluation of the captures on one square.
#pragma once

#include "board/position.h"

// The material result (pawn = 100) of the move and the best sequence of
// recaptures on its square, from the mover's point of view.
int StaticExchange(int move, const Position* p);
// True when the plain capture from 'from' to 'to' by the side to move is
// sure to lose material by exchange (StaticExchange < 0), by a test much
// cheaper than the exchange: the piece taken is worth less than the mover,
// and the opponent can take back with a piece worth less than the
// difference. False says nothing.
bool CaptureSurelyLoses(const Position* p, int from, int to);
