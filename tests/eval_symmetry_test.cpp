#include <gtest/gtest.h>

#include "board/tables.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "eval_fixtures.h"
#include "base/output.h"
#include "random_games.h"

namespace {

// Whether the visiting order of a side's passed pawns decides a term, which
// then differs between a position and its mirror, as the rules make it:
// the connected bonus takes the first of two passed neighbours, and the
// outside-passer rank is that of the last qualifying pawn.
bool PasserOrderMatters(const Position* p) {
    PawnInfo info;
    ComputePawnStructure(p, Evaluator{}, &info);
    const BitBoard all = p->Pieces[White][Pawn] | p->Pieces[Black][Pawn];
    for (int side : {White, Black}) {
        const BitBoard passed = side == White ? info.whitePassed : info.blackPassed;
        const BitBoard enemy = p->Pieces[side ^ 1][Pawn];
        BitBoard outsideRanks = 0;
        for (BitBoard b = passed; b;) {
            const int sq = FindSquare(b), f = FileOf(sq);
            b &= ClearMask[sq];
            if (CountBits(RightNeighbours[sq] & passed) > 1) return true;
            const bool outside =
                f <= 3 ? !(all & FilesLeft[f]) && (all & FilesRight[f]) && !(enemy & FilesLeft[f + 2])
                       : !(all & FilesRight[f]) && (all & FilesLeft[f]) && !(enemy & FilesRight[f - 2]);
            if (outside) outsideRanks |= RankMask[RankOf(sq)];
        }
        if (CountBits(outsideRanks) > 8) return true;
    }
    return false;
}

// The opposite-bishop scaling treats a side with bishops on both colours as
// having a light-square bishop, which mirroring turns into a dark one.
bool BishopPairInBishopEnding(const Position* p) {
    constexpr int OnlyBishops = 1 << (Bishop - 1), PawnBit = 1 << (Pawn - 1);
    for (int side : {White, Black})
        if ((p->PieceTypes[side] & ~PawnBit) != OnlyBishops) return false;
    for (int side : {White, Black})
        if ((p->Pieces[side][Bishop] & LightSquares) && (p->Pieces[side][Bishop] & DarkSquares)) return true;
    return false;
}

// The mirrored position evaluates to the negated value. The raw sums are
// exact negatives; bringing them to multiples of 16 (s + 7, low bits
// cleared) makes the two values add up to 0 or, for a raw sum of 16k + 8,
// to -16.
TEST(EvaluationSymmetry, MirroredPositionsNegate) {
    verbosity = 0;
    int checked = 0, skipped = 0, wrong = 0;
    std::string firstWrong;
    Evaluator e;
    for (uint64_t seed = 1; seed <= 150; seed++) {
        RandomGame(seed, 300, [&](Position* p, int) {
            if (PasserOrderMatters(p) || BishopPairInBishopEnding(p)) {
                skipped++;
                return;
            }
            GamePhase(p, &e);
            const int original = EvaluateWithoutCaches(p, e);
            PositionPtr mirror = MakePosition(MirroredFen(p));
            GamePhase(mirror.get(), &e);
            const int mirrored = EvaluateWithoutCaches(mirror.get(), e);
            const int sum = original + mirrored;
            if (sum != 0 && sum != -16 && !wrong++)
                firstWrong = FenOf(p) + ": " + std::to_string(original) + " " + std::to_string(mirrored);
            checked++;
        });
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    EXPECT_GT(checked, 30000);
    EXPECT_LT(skipped, checked / 5);
}

}  // namespace
