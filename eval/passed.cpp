#include "eval/passed.h"

#include <algorithm>

#include "eval/relative.h"
#include "eval/weights.h"

namespace {

// Indexed by the relative rank (1 = the pawn's start rank).
constexpr int PassedFree[8] = {0, 32, 64, 128, 256, 512, 1024, 0};
constexpr int PassedBlocked[8] = {0, 16, 48, 96, 192, 384, 768, 0};
constexpr int PassedConnected[8] = {0, 4, 12, 24, 48, 96, 192, 0};
// Indexed by the material index of the passer's opponent; 0 from 14 on.
constexpr int OutsidePassed[32] = {500, 300, 300, 300, 200, 200, 150, 150, 150, 100, 100, 50, 50, 50};
constexpr int UnstoppableBonus = 6000;

struct Passers {
    int score;               // from the side's point of view
    BitBoard unstoppable;    // passers the enemy king cannot catch (enemy without pieces)
    int outside;             // relative rank of the last outside passer, 0 for none
    int fewestSteps;         // steps to promotion of the nearest unstoppable passer, at most 5
};

// A passer on file f with pawns only on one side of it, and no enemy pawn
// on its own or the next file toward the others.
bool IsOutside(int f, BitBoard allPawns, BitBoard enemyPawns) {
    if (f <= 3)
        return !(allPawns & FilesLeft[f]) && (allPawns & FilesRight[f]) && !(enemyPawns & FilesLeft[f + 2]);
    return !(allPawns & FilesRight[f]) && (allPawns & FilesLeft[f]) && !(enemyPawns & FilesRight[f - 2]);
}

template <int Side>
Passers PassersOf(const Position* p, BitBoard passed, int weight) {
    constexpr int Enemy = Side ^ 1;
    const BitBoard ownPawns = p->Pieces[Side][Pawn], enemyPawns = p->Pieces[Enemy][Pawn];
    Passers result{0, 0, 0, 5};
    for (BitBoard b = passed; b;) {
        const int sq = FindSquare(b), rank = RelativeRank<Side>(sq);
        b &= ClearMask[sq];
        const bool blocked = p->Pieces[Enemy][0] & SetMask[sq + Forward<Side>];
        result.score += (blocked ? PassedBlocked[rank] : PassedFree[rank]) * weight / 16;
        if (p->AttacksTo[sq] & ownPawns) result.score += rank == 5 ? 200 : rank == 6 ? 600 : 0;
        // A pair of passers is counted once, by its left pawn; of two
        // neighbours the first in visiting order counts.
        if (const BitBoard neighbours = RightNeighbours[sq] & passed) {
            const int other = RelativeRank<Side>(FindSquare(neighbours));
            result.score += PassedConnected[std::max(rank, other)] * weight / 16;
        }
        const BitBoard behind = p->AttacksTo[sq] & FileBehind<Side>(sq);
        if (behind & p->Pieces[Side][Rook])
            result.score += 12 * weight;
        else if (behind & p->Pieces[Enemy][Rook])
            result.score -= 12 * weight;
        if (!p->NonPawnMaterial[Enemy]) {
            // With the enemy to move the pawn is one step further from home.
            const int from = p->ToMove == Side ? sq : sq - Forward<Side>;
            if (!(PawnSquare<Side>(from) & SetMask[p->KingSq[Enemy]])) {
                result.unstoppable |= SetMask[sq];
                result.fewestSteps = std::min(result.fewestSteps, 7 - rank);
            }
        }
        if (IsOutside(FileOf(sq), ownPawns | enemyPawns, enemyPawns)) result.outside = rank;
    }
    return result;
}

// +6000 to the side whose unstoppable passer promotes first.
int UnstoppablePassers(const Position* p, const Passers& white, const Passers& black) {
    if (!white.unstoppable && !black.unstoppable) return 0;
    if (!black.unstoppable) return UnstoppableBonus;
    if (!white.unstoppable) return -UnstoppableBonus;
    const Passers& mover = p->ToMove == White ? white : black;
    const Passers& other = p->ToMove == White ? black : white;
    const int sign = p->ToMove == White ? 1 : -1;
    // The side to move wins a race it leads; the other side wins it only
    // when two steps ahead.
    if (mover.fewestSteps < other.fewestSteps) return sign * UnstoppableBonus;
    if (other.fewestSteps <= mover.fewestSteps - 2) return -sign * UnstoppableBonus;
    return 0;
}

}  // namespace

int PassedPawns(const Position* p, int mB, int mW, const PawnInfo* info) {
    const Passers white = PassersOf<White>(p, info->whitePassed, EndgameWeight[mB]);
    const Passers black = PassersOf<Black>(p, info->blackPassed, EndgameWeight[mW]);
    int s = white.score - black.score + UnstoppablePassers(p, white, black);
    if (white.outside > black.outside)
        s += OutsidePassed[mB];
    else if (black.outside > white.outside)
        s -= OutsidePassed[mW];
    return s;
}
