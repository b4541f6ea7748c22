// Piece terms of the evaluation: king shelter, trapped bishops, opening
// development, king placement and the knight, bishop, rook and queen terms.
// Each returns its contribution from White's point of view; mB and mW are
// the material indices of Black and White.
#pragma once

#include "board/position.h"
#include "eval/pawns.h"

int KingShelter(const Position* p, int mB, int mW, const PawnInfo* info);
int TrappedBishops(const Position* p);
int OpeningTerms(const Position* p);
int KingPlacement(const Position* p, int mB, int mW, const PawnInfo* info);
int KingBlocksRook(const Position* p);
int KnightTerms(const Position* p, int mB, int mW, const PawnInfo* info);
int BishopTerms(const Position* p, int mB, int mW);
int RookTerms(const Position* p, int mB, int mW);
int QueenTerms(const Position* p, int mB, int mW);
