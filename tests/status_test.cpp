/*
 * Checks how Repetitions and GameResult judge a game, from positions read as FEN and from moves
 * played on them. Playing the moves matters for the draw rules, which depend on the history and
 * not on the board alone. GameResult gives null while the game goes on and otherwise the full
 * result text.
 */
#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board/status.h"
#include "board_fixture.h"

namespace {

TEST(GameStatus, RepetitionsCountEarlierOccurrences) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(Repetitions(p.get(), false), 0);
    EXPECT_EQ(GameResult(p.get()), nullptr);
    ASSERT_TRUE(Play(p.get(), {"Nf3", "Nf6", "Ng1", "Ng8"}));
    EXPECT_EQ(Repetitions(p.get(), true), 1);
    EXPECT_EQ(Repetitions(p.get(), false), 1);
    EXPECT_EQ(GameResult(p.get()), nullptr);
    ASSERT_TRUE(Play(p.get(), {"Nf3", "Nf6", "Ng1", "Ng8"}));
    // The present position is not counted, so 2 means its third occurrence, which is a draw.
    EXPECT_EQ(Repetitions(p.get(), true), 2);
    EXPECT_STREQ(GameResult(p.get()), "1/2-1/2 {Draw by repetition}");
}

TEST(GameStatus, NullMoveStartsTheWindowAnew) {
    PositionPtr p = Fen("4k3/8/8/8/8/8/8/R3K3 w - -");
    ASSERT_TRUE(Play(p.get(), {"Ra2", "Kd8", "Ra1", "Ke8"}));
    EXPECT_EQ(Repetitions(p.get(), false), 1);
    // Two passes restore board and side to move, yet the earlier occurrence no longer counts.
    MakeNullMove(p.get());
    MakeNullMove(p.get());
    EXPECT_EQ(Repetitions(p.get(), false), 0);
}

TEST(GameStatus, ResultsInTheirOrder) {
    struct Case {
        const char* fen;
        const char* result;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", "1-0 {White mates}"},
        {"8/8/8/8/8/1k6/1q6/K7 w - -", "0-1 {Black mates}"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {Stalemate}"},
        {"8/8/4k3/8/8/4K3/8/8 w - -", "1/2-1/2 {Insufficient material}"},
        {"8/8/4k3/8/8/4K3/8/8 b - -", "1/2-1/2 {Insufficient material}"},
    };
    for (const Case& c : cases) {
        PositionPtr p = Fen(c.fen);
        const char* result = GameResult(p.get());
        ASSERT_NE(result, nullptr) << c.fen;
        EXPECT_STREQ(result, c.result) << c.fen;
    }
    EXPECT_EQ(GameResult(Fen("8/8/4k3/8/8/4K3/4N3/8 w - -").get()), nullptr);  // a knight is not a result
}

TEST(GameStatus, FiftyMoveRuleComesBeforeMate) {
    // 99 quiet plies, then a mating rook move as the hundredth.
    PositionPtr p = Fen("6k1/8/6K1/8/8/8/8/R7 b - -");
    const char* shuffle[] = {"Kh8", "Rb1", "Kg8", "Ra1"};
    // 96 is a multiple of four, so the starting position is back with Black to move.
    for (int i = 0; i < 96; i++) ASSERT_TRUE(Play(p.get(), {shuffle[i % 4]}));
    ASSERT_TRUE(Play(p.get(), {"Kh8", "Rb1", "Kg8"}));
    EXPECT_EQ(p->LogTop->Reversible, 99);
    // This position stood 24 times before, yet the call with false gives 1, not the full number.
    EXPECT_EQ(Repetitions(p.get(), false), 1);
    ASSERT_TRUE(Play(p.get(), {"Rb8"}));
    EXPECT_EQ(p->LogTop->Reversible, 100);
    EXPECT_EQ(GenLegal(p.get(), nullptr), 0);
    // With the rook on b8 the position is new, so 3 is no count of occurrences; it appears once
    // 100 reversible plies are reached.
    EXPECT_EQ(Repetitions(p.get(), false), 3);
    EXPECT_STREQ(GameResult(p.get()), "1/2-1/2 {50 move rule}");
}

}  // namespace
