#include "board/attacks.h"

namespace {

// Squares a pawn attacks; a pawn set up on its last rank attacks nothing.
inline BitBoard PawnAttackSet(int sq, int side) {
    return side == White ? WhitePawnAttacks[sq] : BlackPawnAttacks[sq];
}

}  // namespace

void AddAttacks(Position* p, int sq, int type, int side) {
    if (type == Pawn) {
        BitBoard targets = PawnAttackSet(sq, side);
        p->AttacksFrom[sq] = targets;
        while (targets) {
            int t = 63 - __builtin_ctzll(targets);
            targets &= targets - 1;
            p->AttacksTo[t] |= SetMask[sq];
        }
        return;
    }
    const auto& walk = NextSquare[type][sq];
    BitBoard from = 0;
    BitBoard bit = SetMask[sq];
    for (int t = walk[sq][0]; t >= 0;) {
        from |= SetMask[t];
        p->AttacksTo[t] |= bit;
        t = walk[t][p->Board[t] != 0];
    }
    p->AttacksFrom[sq] = from;
}

// The squares the walk would reach are exactly AttacksFrom[sq], so the
// type and side are not needed to find them.
void RemoveAttacks(Position* p, int sq, int /*type*/, int /*side*/) {
    BitBoard targets = p->AttacksFrom[sq];
    BitBoard bit = ClearMask[sq];
    p->AttacksFrom[sq] = 0;
    while (targets) {
        int t = 63 - __builtin_ctzll(targets);
        targets &= targets - 1;
        p->AttacksTo[t] &= bit;
    }
}

void ExtendRays(Position* p, int sq) {
    BitBoard sliders = p->AttacksTo[sq] & p->Sliders;
    while (sliders) {  // the result is a union, so any visiting order will do
        int q = 63 - __builtin_ctzll(sliders);
        sliders &= sliders - 1;
        const auto& beyond = Beyond[q];
        BitBoard added = 0;
        BitBoard bit = SetMask[q];
        for (int t = beyond[sq]; t >= 0; t = beyond[t]) {
            added |= SetMask[t];
            p->AttacksTo[t] |= bit;
            if (p->Board[t]) break;
        }
        p->AttacksFrom[q] |= added;
    }
}

void CutRays(Position* p, int sq) {
    BitBoard sliders = p->AttacksTo[sq] & p->Sliders;
    while (sliders) {  // the result is a union, so any visiting order will do
        int q = 63 - __builtin_ctzll(sliders);
        sliders &= sliders - 1;
        const auto& beyond = Beyond[q];
        BitBoard removed = 0;
        BitBoard bit = ClearMask[q];
        for (int t = beyond[sq]; t >= 0; t = beyond[t]) {
            removed |= SetMask[t];
            p->AttacksTo[t] &= bit;
            if (p->Board[t]) break;
        }
        p->AttacksFrom[q] &= ~removed;
    }
}
