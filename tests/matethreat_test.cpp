#include <gtest/gtest.h>

#include "eval_fixtures.h"
#include "search/matethreat.h"

namespace {

struct ThreatCase {
    const char* fen;
    int white, black;  // MateThreat for White and for Black
    const char* why;
};

TEST(MateThreat, Patterns) {
    const ThreatCase cases[] = {
        // Back rank: Re8 with the king shut in by its pawns (a distant check).
        {"6k1/5ppp/8/8/8/8/8/4R1K1 w - -", 1, 0, "back-rank rook"},
        {"6k1/2n2ppp/8/8/8/8/8/4R1K1 w - -", 0, 0, "a knight guards the landing square"},
        {"4r1k1/5ppp/8/8/8/8/5PPP/6K1 b - -", 0, 1, "Black's back-rank rook"},
        // Ra8: c8 and e8 between are attacked by one defender each (the
        // knight); g8, attacked by the king and the bishop, is a real block.
        {"7k/6pp/3n4/8/8/8/8/R5K1 w - -", 1, 0, "one defender of a square between"},
        {"7k/6pp/4b3/8/8/8/8/R5K1 w - -", 0, 0, "two defenders of a square between"},
        // Queen to g7 or h8, supported only by the bishop behind it on the diagonal.
        {"6k1/5p1p/5Qp1/4B3/8/8/K7/8 w - -", 1, 0, "x-ray support"},
        {"6k1/5p1p/5Qp1/8/8/8/K7/8 w - -", 0, 0, "unsupported contact check"},
        {"6k1/5p1p/5Qp1/4b3/8/8/K7/8 w - -", 0, 0, "defending bishop behind the queen"},
        {"6k1/5p1p/5Qp1/4q3/8/8/K7/8 w - -", 0, 0, "defending queen behind the queen"},
        // Knights: smothered mate, and a landing square guarded only by a
        // pinned bishop.
        {"6rk/6pp/8/6N1/8/8/8/K7 w - -", 1, 0, "smothered"},
        {"7k/6pp/8/6N1/8/8/8/K7 w - -", 0, 0, "g8 is free"},
        {"2R3bk/6pp/8/6N1/8/8/8/K7 w - -", 1, 0, "the only defender is pinned"},
        {"2Q3bk/6pp/8/6N1/8/8/8/K7 w - -", 1, 0, "pinned by a queen"},
        {"6bk/6pp/8/6N1/8/8/8/K7 w - -", 0, 0, "the defender is free"},
        // With the rook on g8 between king and bishop the bishop is not pinned.
        {"2R1b1rk/6pp/8/6N1/8/8/8/K7 w - -", 0, 0, "no pin through a piece"},
        // Mates the patterns do not cover: pawn (g7) and discovered (Nf7).
        {"6bk/7p/5KP1/8/8/8/8/8 w - -", 0, 0, "pawn mate"},
        {"R2N3k/6pp/8/8/8/8/8/K7 w - -", 0, 0, "discovered mate"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, "initial position"},
    };
    for (const ThreatCase& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        EXPECT_EQ(MateThreat(p.get(), White), c.white) << c.why << ": " << c.fen;
        EXPECT_EQ(MateThreat(p.get(), Black), c.black) << c.why << ": " << c.fen;
    }
}

}  // namespace
