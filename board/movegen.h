// Move generation from the stored attack sets, and the legality tests.
#pragma once

#include "board/position.h"

// Room for the longest list any generator can produce in a position that
// set-up accepts (its piece counts are those a game can reach).
constexpr int MaxMoves = 512;

int GenCapturesTo(int* list, const Position* p, int target);
int GenEnPassant(const Position* p, int* list);
int GenQuietFrom(int* list, const Position* p, int from);
int GenPseudoLegal(int* list, const Position* p);
// Every legal move; with a null list, 1 if there is one, else 0.
int GenLegal(Position* p, int* list);
// Quiet moves that give check, for the move listing.
int GenChecks(int* list, const Position* p);

inline bool InCheck(const Position* p, int side) {
    return (p->AttacksTo[p->KingSq[side]] & p->Pieces[side ^ 1][0]) != 0;
}
// Whether a castling word of the side to move may be played now: the right,
// the empty squares, no check and no attack on the squares the king passes
// or reaches (as the board stands, the castling rook in place). The king's
// new square is tested after making the move, as for every move: that also
// finds a rook that leaves its square open to an attack along the rank.
bool CastleLegal(const Position* p, int move);
// Whether a move taken from a table or another position is pseudo-legal here.
bool MoveIsValid(const Position* p, int move);
bool GivesCheck(const Position* p, int move);
bool PawnIsPassed(int sq, const Position* p, int side);
