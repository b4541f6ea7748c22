/*
 * Tests the promotion flags of a move word from queen down to knight; the first one set decides.
 */
#include "board/types.h"

#include "base/output.h"

int PromoType(int move) {
    if (move & MovePromoQueen) return Queen;
    if (move & MovePromoRook) return Rook;
    if (move & MovePromoBishop) return Bishop;
    if (move & MovePromoKnight) return Knight;
    Print(9, "error in PromoType: move is no promotion\n");
    // The same value as Empty, so no real piece type is returned.
    return 0;
}
