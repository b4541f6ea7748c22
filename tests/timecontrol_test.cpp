// Time budgets for every kind of control, and the clocks after a move.
#include <gtest/gtest.h>

#include "board/position.h"
#include "base/output.h"
#include "search/timecontrol.h"

namespace {

class TimeControlTest : public testing::Test {
protected:
    void SetUp() override {
        saved = verbosity;
        verbosity = 2;
        white = NewPosition("4k3/8/8/8/8/8/8/4K3 w - -");
        black = NewPosition("4k3/8/8/8/8/8/8/4K3 b - -");
        Control(60, 300, 0);
    }
    void TearDown() override {
        Control(60, 300, 0);
        FreePosition(white);
        FreePosition(black);
        verbosity = saved;
    }
    static void Control(int moves, int seconds, int inc) {
        movesPerControl = moves;
        controlTime = seconds;
        increment = inc;
        movesToGo[White] = movesToGo[Black] = moves;
        clockTime[White] = clockTime[Black] = seconds;
        secondControlPending = false;
        secondMoves = secondTime = 0;
    }
    TimeBudget Allocate(const Position* p, std::string* output) {
        testing::internal::CaptureStdout();
        TimeBudget b = AllocateTime(p);
        *output = testing::internal::GetCapturedStdout();
        return b;
    }

    Position* white = nullptr;
    Position* black = nullptr;
    int saved = 9;
};

}  // namespace

TEST_F(TimeControlTest, MovesToGoAndSuddenDeath) {
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_FLOAT_EQ(b.target, 4.375f);
    EXPECT_FLOAT_EQ(b.maximum, 17.5f);
    EXPECT_EQ(out, "TC: 60 moves in   5:00\nTL: 4.38/17.50\n");

    Control(0, 300, 0);
    b = Allocate(black, &out);
    EXPECT_FLOAT_EQ(b.target, 4.38f);
    EXPECT_FLOAT_EQ(b.maximum, 17.52f);
    EXPECT_EQ(out, "TC: all moves in   5:00\nTL: 4.38/17.52\n");

    // An increment adds three quarters of itself; the clock's share is capped.
    Control(0, 60, 1);
    b = Allocate(white, &out);
    EXPECT_FLOAT_EQ(b.target, 60 * 0.0271f);
    EXPECT_FLOAT_EQ(b.maximum, 4 * 60 * 0.0271f);
}

TEST_F(TimeControlTest, FixedTimePrintsNothing) {
    Control(-1, 10, 0);
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_EQ(b.target, 10.0f);
    EXPECT_EQ(b.maximum, 10.0f);
    EXPECT_EQ(out, "");
}

TEST_F(TimeControlTest, ShortClockAndOverdrawnClock) {
    std::string out;
    movesToGo[White] = 1;
    clockTime[White] = 10;
    TimeBudget b = Allocate(white, &out);
    // T would be 8.125 (the cap), 4T exceeds the clock: M is half the clock.
    EXPECT_FLOAT_EQ(b.maximum, 5.0f);
    EXPECT_FLOAT_EQ(b.target, 5.0f * 0.67f);
    EXPECT_EQ(out, "TC: 1 moves in   10.0\nTL: 3.35/5.00\n");

    movesToGo[Black] = 10;
    clockTime[Black] = -10;
    b = Allocate(black, &out);
    EXPECT_LT(b.target, 0);
    EXPECT_LT(b.maximum, 0);
    EXPECT_FLOAT_EQ(b.maximum, -5.0f);
    EXPECT_EQ(out, "TC: 10 moves in    0.0\nTL: -3.35/-5.00\n");
}

TEST_F(TimeControlTest, SecondControlNearTheEndOfTheFirst) {
    movesToGo[White] = 5;
    clockTime[White] = 50;
    secondControlPending = true;
    secondMoves = 20;
    secondTime = 600;
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_FLOAT_EQ(b.target, (600 / 20 + 8.125f) * 0.5f);
    EXPECT_FLOAT_EQ(b.maximum, 25.0f);
    EXPECT_EQ(out, "TC: 5 moves in   50.0\nAdjusted timing to 19.0625 secs\nTL: 19.06/25.00\n");
}

TEST_F(TimeControlTest, ClocksCountDownAndSwitchControls) {
    Control(2, 100, 3);
    UpdateClock(white, 10);
    EXPECT_EQ(clockTime[White], 93);
    EXPECT_EQ(movesToGo[White], 1);

    secondControlPending = true;
    secondMoves = 20;
    secondTime = 600;
    testing::internal::CaptureStdout();
    UpdateClock(white, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switching to second time control.\n");
    EXPECT_EQ(clockTime[White], 93 + 3 - 5 + 600);
    EXPECT_EQ(movesToGo[White], 20);
    EXPECT_FALSE(secondControlPending);

    // Black runs out of its first control later and gets the second one.
    UpdateClock(black, 1);
    testing::internal::CaptureStdout();
    UpdateClock(black, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(movesToGo[Black], 20);
    EXPECT_EQ(clockTime[Black], 100 + 2 * (3 - 1) + 600);

    // All moves: no count, only the clock.
    Control(0, 100, 0);
    UpdateClock(white, 7);
    EXPECT_EQ(clockTime[White], 93);
    EXPECT_EQ(movesToGo[White], 0);
}
