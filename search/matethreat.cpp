#include "search/matethreat.h"

#include "board/tables.h"

// The answer is yes or no, so sets are walked in whatever order is cheapest.

namespace {

// What the patterns need to know about the attacked king.
struct Target {
    int side, enemy;          // attacker and defender
    int king;                 // defender's king square
    BitBoard neighbourhood;   // squares the king attacks
    BitBoard escapes;         // of those, the ones not held by the defender's own pieces
    BitBoard occupied;
};

BitBoard SlidersOf(const Position* p, int side) {
    return p->Pieces[side][Bishop] | p->Pieces[side][Rook] | p->Pieces[side][Queen];
}

// Every square of set is attacked by one of the pieces.
bool AllAttacked(const Position* p, BitBoard set, BitBoard pieces) {
    for (BitBoard b = set; b; b &= b - 1) {
        int sq = AnySquare(b);
        if (!(p->AttacksTo[sq] & pieces)) return false;
    }
    return true;
}

// A slider on from (lines: its empty-board lines per square) mates by
// moving to a square that checks the king.
bool SliderMates(const Position* p, const Target& t, int from, const SquareSets& lines) {
    const BitBoard own = p->Pieces[t.side][0], helpers = own & ClearMask[from];
    const BitBoard defenders = p->Pieces[t.enemy][0];
    for (BitBoard targets = p->AttacksFrom[from] & lines[t.king] & ~own; targets; targets &= targets - 1) {
        const int to = AnySquare(targets);
        if (InBetween[to][t.king] & t.occupied) continue;  // no check from there
        // Escapes off the checking lines need another attacker; the checking
        // square itself is judged below, where x-ray support counts too.
        if (!AllAttacked(p, t.escapes & ~lines[to] & ClearMask[to], helpers)) continue;
        if (t.neighbourhood & SetMask[to]) {
            if (p->AttacksTo[to] & defenders & ClearMask[t.king]) continue;
            // Pieces behind the slider on the line it moves along.
            const BitBoard xray = RayBeyond[to][from] & p->AttacksTo[from];
            if (xray & SlidersOf(p, t.enemy)) continue;
            if ((p->AttacksTo[to] & helpers) || (xray & SlidersOf(p, t.side))) return true;
        } else {
            if (p->AttacksTo[to] & defenders) continue;
            // Only a square between that two defenders attack counts as a block.
            bool blocked = false;
            for (BitBoard b = InBetween[to][t.king]; b && !blocked; b &= b - 1) {
                int sq = AnySquare(b);
                blocked = CountBits(p->AttacksTo[sq] & defenders) >= 2;
            }
            if (!blocked) return true;
        }
    }
    return false;
}

// The defender's piece on sq is pinned to its king by a slider of the attacker.
bool PinnedToKing(const Position* p, const Target& t, int sq) {
    if (InBetween[t.king][sq] & t.occupied) return false;
    const BitBoard pinners = RayBeyond[t.king][sq] & p->AttacksTo[sq];
    const BitBoard queens = p->Pieces[t.side][Queen];
    if (RookRays[t.king] & SetMask[sq]) return pinners & (queens | p->Pieces[t.side][Rook]);
    if (BishopRays[t.king] & SetMask[sq]) return pinners & (queens | p->Pieces[t.side][Bishop]);
    return false;
}

bool KnightMates(const Position* p, const Target& t, int from) {
    const BitBoard own = p->Pieces[t.side][0], helpers = own & ClearMask[from];
    for (BitBoard targets = KnightAttacks[t.king] & p->AttacksFrom[from] & ~own; targets; targets &= targets - 1) {
        const int to = AnySquare(targets);
        const BitBoard defenders = p->AttacksTo[to] & p->Pieces[t.enemy][0];
        if (CountBits(defenders) > 1) continue;
        if (defenders && !PinnedToKing(p, t, AnySquare(defenders))) continue;
        if (AllAttacked(p, t.escapes & ~KnightAttacks[to], helpers)) return true;
    }
    return false;
}

}  // namespace

int MateThreat(const Position* p, int side) {
    Target t;
    t.side = side;
    t.enemy = side ^ 1;
    t.king = p->KingSq[t.enemy];
    t.neighbourhood = p->AttacksFrom[t.king];
    t.escapes = t.neighbourhood & ~p->Pieces[t.enemy][0];
    t.occupied = p->Pieces[White][0] | p->Pieces[Black][0];
    struct Class {
        int type;
        const SquareSets& lines;
    };
    const Class sliders[] = {{Queen, QueenRays}, {Rook, RookRays}, {Bishop, BishopRays}};
    for (const Class& c : sliders)
        for (BitBoard b = p->Pieces[side][c.type]; b; b &= b - 1) {
            int sq = AnySquare(b);
            if (SliderMates(p, t, sq, c.lines)) return 1;
        }
    for (BitBoard b = p->Pieces[side][Knight]; b; b &= b - 1) {
        int sq = AnySquare(b);
        if (KnightMates(p, t, sq)) return 1;
    }
    return 0;
}
