#include <gtest/gtest.h>

#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/weights.h"
#include "eval_fixtures.h"

namespace {

int PassedOf(const char* fen) {
    PositionPtr p = MakePosition(fen);
    PawnInfo info;
    ComputePawnStructure(p.get(), Evaluator{}, &info);
    return PassedPawns(p.get(), MaterialIndex(p.get(), Black), MaterialIndex(p.get(), White), &info);
}

struct PassedCase {
    const char* fen;
    int value;
    const char* why;
};

TEST(PassedPawns, TermByTerm) {
    const PassedCase cases[] = {
        // Black has every piece (mB 31, weight 0): only the protection bonus
        // is unweighted. d6 and e7 are both outside passers, but the bonus
        // for index 31 is 0.
        {"rnbq1bnr/4P3/8/8/8/8/8/k3K3 w - -", 0, "lone passer, full enemy army"},
        {"rnbq1bnr/4P3/3P4/8/8/8/8/k3K3 w - -", 600, "protected on the seventh"},
        // A Black knight keeps the pawn stoppable and the weight at 16.
        {"7k/7n/8/8/3P4/8/8/K7 w - -", 128, "free passer on the fourth"},
        {"7k/7n/8/3n4/3P4/8/8/K7 w - -", 96, "blocked passer on the fourth"},
        // Two rooks and a bishop: index 14, weight 15: 128 * 15 / 16.
        {"r3k2r/8/8/5b2/3P4/8/8/4K3 w - -", 120, "weighted"},
        {"7k/7n/8/8/3P4/8/8/K2R4 w - -", 128 + 192, "own rook behind"},
        {"7k/7n/8/8/3P4/8/K7/3r4 w - -", 128 - 192, "enemy rook behind"},
        // d5 (256), its first neighbour in visiting order is e6, not e4:
        // connected[max(4, 5)] = 96; e6 (512) protected by d5 on the sixth
        // +200; e4 (128). The last outside passer visited is e4 (rank 3):
        // +300 for a knight (index 3).
        {"7k/7n/4P3/3P4/4P3/8/8/K7 w - -", 256 + 96 + 512 + 200 + 128 + 300, "connected, first neighbour"},
        {"7k/7n/8/3P4/4P3/8/8/K7 w - -", 256 + 48 + 128 + 300, "connected, one neighbour"},
        // King and pawn against king: a5 outside the Black king's reach.
        {"8/4k3/8/P7/8/8/8/K7 w - -", 256 + 6000, "unstoppable, side to move"},
        {"8/4k3/8/P7/8/8/8/K7 b - -", 256, "caught: the region of a4 holds e7"},
        {"7k/8/8/8/8/8/P7/K7 w - -", 32 + 6000, "a2, region of a2 misses h8"},
        {"7k/8/8/8/8/8/P7/K7 b - -", 32, "a2 with Black to move: region of a1 is the board"},
        // Races: White a6 needs 2 moves; Black h4 needs 3, h3 needs 2; a4 needs 4.
        {"7k/8/P7/8/7p/8/8/K7 w - -", 512 - 256 + 6000 + 500, "White wins the race"},
        {"7k/8/P7/8/8/7p/8/K7 w - -", 512 - 512, "equal race, equal outside passers"},
        {"7k/8/8/8/P7/7p/8/K7 w - -", 128 - 512 - 6000 - 500, "Black two steps ahead"},
        // a4 outside (+300 for the knight) against Black's h7 (rank 1);
        // Black f7-g7-h7 all passed: 3 * 32 plus two connections of 4.
        {"6k1/5ppp/8/8/P7/8/1P6/K5n1 w - -", 128 + 32 - 104 + 300, "outside passer"},
        // A Black pawn on b3 stops b2 and makes a4 no outside passer; h7 now
        // is the only one: -500 (White has no pieces).
        {"6k1/5ppp/8/8/P7/1p6/1P6/K5n1 w - -", 128 - 104 - 500, "outside passer of the other side"},
        // Black mirror of the free and the protected passer.
        {"k7/8/8/3p4/8/8/7N/7K w - -", -128, "Black free passer"},
        {"K3k3/8/8/8/8/8/4p3/RNBQ1BNR w - -", 0, "Black passer, full White army"},
        {"K3k3/8/8/8/8/3p4/4p3/RNBQ1BNR w - -", -600, "Black protected on its seventh"},
    };
    for (const PassedCase& c : cases) EXPECT_EQ(PassedOf(c.fen), c.value) << c.why << ": " << c.fen;
}

}  // namespace
