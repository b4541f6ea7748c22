// The primitives that keep AttacksFrom and AttacksTo exact. They sit in
// the innermost loop of making moves, so they are inline.
//
// The attack sets are computed with whole-ray masks instead of walking the
// rays square by square: the squares of a ray up to and including its first
// occupied square are the ray minus the ray beyond that square. The result is
// the same set the ray walk gives; only the AttacksTo updates still go square
// by square, and those do not depend on each other.
#pragma once

#include "board/position.h"
#include "board/tables.h"

// Ray masks per direction: 0 up, 1 right, 2 up-right, 3 up-left (toward
// higher square numbers), 4 down, 5 left, 6 down-left, 7 down-right.
extern const std::array<SquareSets, 8> DirectionRays;

namespace attacks_detail {

// Square s is bit 63 - s: the lowest-numbered member is the highest bit.
inline unsigned LowestSquare(BitBoard b) { return static_cast<unsigned>(__builtin_clzll(b)); }
// The highest-numbered member, unsigned so that indexing with it needs no
// sign extension: one instruction after the bit scan in the loops below,
// which run for every square a move changes.
inline unsigned HighestSquare(BitBoard b) { return static_cast<unsigned>(__builtin_ctzll(b)) ^ 63u; }

inline BitBoard Occupied(const Position* p) { return p->Pieces[White][0] | p->Pieces[Black][0]; }

// The part of a ray up to and including its first occupied square.
inline BitBoard RayUpTo(BitBoard ray, BitBoard occupied, int direction) {
    BitBoard blockers = ray & occupied;
    if (!blockers) return ray;
    unsigned first = direction < 4 ? LowestSquare(blockers) : HighestSquare(blockers);
    return ray & ~DirectionRays[direction][first];
}

inline BitBoard RookAttacks(int sq, BitBoard occupied) {
    return RayUpTo(DirectionRays[0][sq], occupied, 0) | RayUpTo(DirectionRays[1][sq], occupied, 1) |
           RayUpTo(DirectionRays[4][sq], occupied, 4) | RayUpTo(DirectionRays[5][sq], occupied, 5);
}

inline BitBoard BishopAttacks(int sq, BitBoard occupied) {
    return RayUpTo(DirectionRays[2][sq], occupied, 2) | RayUpTo(DirectionRays[3][sq], occupied, 3) |
           RayUpTo(DirectionRays[6][sq], occupied, 6) | RayUpTo(DirectionRays[7][sq], occupied, 7);
}

inline BitBoard PieceAttacks(int sq, int type, int side, BitBoard occupied) {
    switch (type) {
        case Pawn: return side == White ? WhitePawnAttacks[sq] : BlackPawnAttacks[sq];
        case Knight: return KnightAttacks[sq];
        case King: return KingAttacks[sq];
        case Bishop: return BishopAttacks(sq, occupied);
        case Rook: return RookAttacks(sq, occupied);
        default: return BishopAttacks(sq, occupied) | RookAttacks(sq, occupied);
    }
}

inline void AddAttackers(Position* p, BitBoard targets, BitBoard bit) {
    for (; targets; targets &= targets - 1) p->AttacksTo[HighestSquare(targets)] |= bit;
}

inline void RemoveAttackers(Position* p, BitBoard targets, BitBoard keep) {
    for (; targets; targets &= targets - 1) p->AttacksTo[HighestSquare(targets)] &= keep;
}

inline void ToggleAttackers(Position* p, BitBoard targets, BitBoard bit) {
    for (; targets; targets &= targets - 1) p->AttacksTo[HighestSquare(targets)] ^= bit;
}

// The squares beyond sq that the slider on q sees through it once sq is
// empty: the line from q through sq up to its first occupied square beyond
// sq, from q's row of RayBeyond (the few rows of the sliders stay cached).
inline BitBoard SeenBeyond(const Position* p, int q, int sq) {
    const SquareSets& beyond = RayBeyond[q];
    BitBoard ray = beyond[sq];
    BitBoard blockers = ray & Occupied(p);
    if (!blockers) return ray;
    // Beyond a square above q lie higher squares, so the first is the lowest.
    unsigned first = sq > q ? LowestSquare(blockers) : HighestSquare(blockers);
    return ray & ~beyond[first];
}

}  // namespace attacks_detail

// The squares that the pawns of side attack, all at once: a step up (down
// for Black) is eight bits, a file toward h one bit.
inline BitBoard PawnAttackSet(BitBoard pawns, int side) {
    return side == White ? ((pawns & NotFileA) >> 7) | ((pawns & NotFileH) >> 9)
                         : ((pawns & NotFileA) << 9) | ((pawns & NotFileH) << 7);
}

// The squares that some piece of the set (pieces of side) attacks.
inline BitBoard AttackedBy(const Position* p, int side, BitBoard pieces) {
    const BitBoard pawns = pieces & p->Pieces[side][Pawn];
    BitBoard attacked = PawnAttackSet(pawns, side);
    for (pieces ^= pawns; pieces; pieces &= pieces - 1)
        attacked |= p->AttacksFrom[attacks_detail::HighestSquare(pieces)];
    return attacked;
}

// The squares a piece of type/side on sq attacks in p.
[[gnu::always_inline]] inline BitBoard AttacksOfPiece(const Position* p, int sq, int type, int side) {
    using namespace attacks_detail;
    return PieceAttacks(sq, type, side, Occupied(p));
}

// Sets AttacksFrom[sq] of the piece just placed on the empty square sq to
// targets and adds sq to the AttacksTo set of every square in it.
inline void SetAttacks(Position* p, int sq, BitBoard targets) {
    p->AttacksFrom[sq] = targets;
    attacks_detail::AddAttackers(p, targets, SetMask[sq]);
}

// Sets AttacksFrom[sq] for a piece of type/side on sq and adds sq to the
// AttacksTo set of every square it attacks.
[[gnu::always_inline]] inline void AddAttacks(Position* p, int sq, int type, int side) {
    SetAttacks(p, sq, AttacksOfPiece(p, sq, type, side));
}

// The piece on sq gives way to one that attacks targets (a capture and its
// take-back): only the squares that exactly one of the two attacks change,
// which for a recapture by a like piece is few of them.
inline void ReplaceAttacks(Position* p, int sq, BitBoard targets) {
    BitBoard changed = p->AttacksFrom[sq] ^ targets;
    p->AttacksFrom[sq] = targets;
    attacks_detail::ToggleAttackers(p, changed, SetMask[sq]);
}

// Empties AttacksFrom[sq] and removes sq from the AttacksTo sets. The squares
// the piece attacks are exactly AttacksFrom[sq], so type and side are not
// needed to find them.
inline void RemoveAttacks(Position* p, int sq, int /*type*/, int /*side*/) {
    BitBoard targets = p->AttacksFrom[sq];
    p->AttacksFrom[sq] = 0;
    attacks_detail::RemoveAttackers(p, targets, ClearMask[sq]);
}

// sq has just become empty: sliders attacking it now see beyond it. The
// slider on a square of skip is left alone (its attacks are about to be
// replaced whole).
inline void ExtendRays(Position* p, int sq, BitBoard skip = 0) {
    using namespace attacks_detail;
    for (BitBoard sliders = p->AttacksTo[sq] & p->Sliders & ~skip; sliders; sliders &= sliders - 1) {
        int q = HighestSquare(sliders);
        BitBoard added = SeenBeyond(p, q, sq);
        p->AttacksFrom[q] |= added;
        AddAttackers(p, added, SetMask[q]);
    }
}

// sq is about to become occupied: sliders attacking it stop there, except
// the one on a square of skip (its attacks are set whole).
inline void CutRays(Position* p, int sq, BitBoard skip = 0) {
    using namespace attacks_detail;
    for (BitBoard sliders = p->AttacksTo[sq] & p->Sliders & ~skip; sliders; sliders &= sliders - 1) {
        int q = HighestSquare(sliders);
        BitBoard removed = SeenBeyond(p, q, sq);
        p->AttacksFrom[q] &= ~removed;
        RemoveAttackers(p, removed, ClearMask[q]);
    }
}
