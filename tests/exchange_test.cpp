#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board_fixture.h"
#include "random_games.h"
#include "search/exchange.h"

namespace {

// The word for a coordinate text, legal or not (the exchange ignores legality).
int Word(const Position* p, const char* text) {
    int from = Sq(text), to = Sq(text + 2);
    int flags = p->Board[to] ? MoveCapture : 0;
    if (text[4] == 'q') flags |= MovePromoQueen;
    return MakeMoveWord(from, to, flags);
}

TEST(StaticExchange, Figures) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/8/8/8/3RK3 w - -", "d1d5", 300},                // undefended knight
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", 100 - 900},        // pawn defended by a pawn
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", 800},                // promotion on a free square
        {"8/8/8/8/8/2k5/3p4/3K4 w - -", "d1d2", 100 - 10000},         // king takes a defended pawn
        {"4k3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 100},              // nobody recaptures
        {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 100 - 500},     // doubled rooks on both sides
        {"4k3/8/4p3/3p4/8/1B6/Q7/4K3 w - -", "b3d5", 100 - 300 + 100},  // the queen behind the bishop joins
        {"4k3/8/4p3/3p4/8/8/8/3RK3 w - -", "d1d5", 100 - 500},
        {"4k3/8/8/3p4/8/8/8/3NK3 w - -", "d1e3", 0},                  // a quiet move to a free square
    };
    for (const Case& c : cases) {
        PositionPtr p = Fen(c.fen);
        EXPECT_EQ(StaticExchange(Word(p.get(), c.move), p.get()), c.value) << c.fen;
    }
}

}  // namespace

// The cheap test never condemns a capture that the exchange finds even or
// winning, and it does condemn the plain cases.
TEST(StaticExchange, SureLossesAreLosses) {
    int condemned = 0, captures = 0;
    for (uint64_t seed = 1; seed <= 40; seed++)
        RandomGame(seed, 120, [&](Position* p, int) {
            int moves[MaxMoves];
            int count = GenPseudoLegal(moves, p);
            for (int i = 0; i < count; i++) {
                int move = moves[i];
                if (!(move & MoveCapture) || (move & MovePromoAny)) continue;
                captures++;
                if (!CaptureSurelyLoses(p, MoveFrom(move), MoveTo(move))) continue;
                condemned++;
                EXPECT_LT(StaticExchange(move, p), 0) << "seed " << seed << " ply " << p->Ply << ": " << MoveFrom(move) << "-" << MoveTo(move);
            }
        });
    EXPECT_GT(captures, 10000);
    EXPECT_GT(condemned, captures / 20);
    PositionPtr p = Fen("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
    EXPECT_TRUE(CaptureSurelyLoses(p.get(), Sq("d1"), Sq("d5")));  // queen for a pawn a pawn defends
    p = Fen("4k3/8/8/3p4/8/8/3R4/3RK3 w - -");
    EXPECT_FALSE(CaptureSurelyLoses(p.get(), Sq("d2"), Sq("d5")));  // nobody takes back
    p = Fen("3qk3/8/8/3n4/8/8/8/3RK3 w - -");
    EXPECT_FALSE(CaptureSurelyLoses(p.get(), Sq("d1"), Sq("d5")));  // the queen defender is worth more than the loss
}
