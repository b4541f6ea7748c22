// Time budgets for every kind of control, the clocks after a move, and the
// clocks the interfaces set. Times in milliseconds.
#include <gtest/gtest.h>

#include "base/output.h"
#include "board/position.h"
#include "search/control.h"
#include "search/timecontrol.h"

namespace {

class TimeControlTest : public testing::Test {
protected:
    void SetUp() override {
        saved = verbosity;
        savedOverhead = moveOverhead;
        verbosity = 2;
        // The formulas' own figures first; the overhead's share is tested
        // on its own.
        moveOverhead = 0;
        white = NewPosition("4k3/8/8/8/8/8/8/4K3 w - -");
        black = NewPosition("4k3/8/8/8/8/8/8/4K3 b - -");
        SetLevel(60, 300000, 0);
        searchLimits = SearchLimits{};
    }
    void TearDown() override {
        SetLevel(60, 300000, 0);
        searchLimits = SearchLimits{};
        FreePosition(white);
        FreePosition(black);
        moveOverhead = savedOverhead;
        verbosity = saved;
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
    int savedOverhead = DefaultMoveOverhead;
};

}  // namespace

TEST_F(TimeControlTest, MovesToGoAndSuddenDeath) {
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_DOUBLE_EQ(b.target, 4375);
    EXPECT_DOUBLE_EQ(b.maximum, 17500);
    EXPECT_EQ(out, "TC: 60 moves in   5:00\nTL: 4.38/17.50\n");

    SetLevel(0, 300000, 0);
    b = Allocate(black, &out);
    EXPECT_DOUBLE_EQ(b.target, 4380);
    EXPECT_DOUBLE_EQ(b.maximum, 17520);
    EXPECT_EQ(out, "TC: all moves in   5:00\nTL: 4.38/17.52\n");

    // An increment adds three quarters of itself; the clock's share is capped.
    SetLevel(0, 60000, 1000);
    b = Allocate(white, &out);
    EXPECT_DOUBLE_EQ(b.target, 60000 * 0.0271);
    EXPECT_DOUBLE_EQ(b.maximum, 4 * 60000 * 0.0271);
}

TEST_F(TimeControlTest, FixedTimePrintsNothing) {
    SetFixedTime(10000);
    std::string out;
    TimeBudget b = Allocate(white, &out);
    // Not the whole 10 s: an interface that gives 10 s per move flags a
    // search that stops exactly then, so the reserve stays free.
    EXPECT_EQ(b.target, 10000 - ClockReserve);
    EXPECT_EQ(b.maximum, 10000 - ClockReserve);
    EXPECT_EQ(out, "");
    // A move time of the search's own overrides the control.
    searchLimits.moveTime = 500;
    b = Allocate(white, &out);
    EXPECT_EQ(b.maximum, 500 - ClockReserve);
    searchLimits.moveTime = 0;
    SetLevel(40, 300000, 0);
    searchLimits.moveTime = 2000;
    b = Allocate(white, &out);
    EXPECT_EQ(b.maximum, 2000 - ClockReserve);
    EXPECT_EQ(out, "");
}

TEST_F(TimeControlTest, ShortClockAndOverdrawnClock) {
    std::string out;
    movesToGo[White] = 1;
    clockTime[White] = 10000;
    TimeBudget b = Allocate(white, &out);
    // T would be 8.125 s (the cap), 4T exceeds the clock: M is half the clock.
    EXPECT_DOUBLE_EQ(b.maximum, 5000);
    EXPECT_DOUBLE_EQ(b.target, 5000 * 0.67);
    EXPECT_EQ(out, "TC: 1 moves in   10.0\nTL: 3.35/5.00\n");

    // The formulas give -3.35/-5.00 here, which stopped the search before
    // it had a move; a budget of 0 plays the first iteration's best move.
    movesToGo[Black] = 10;
    clockTime[Black] = -10000;
    b = Allocate(black, &out);
    EXPECT_EQ(b.target, 0);
    EXPECT_EQ(b.maximum, 0);
    EXPECT_EQ(out, "TC: 10 moves in    0.0\nTL: 0.00/0.00\n");
}

TEST_F(TimeControlTest, SecondControlNearTheEndOfTheFirst) {
    movesToGo[White] = 5;
    clockTime[White] = 50000;
    SetSecondControl(20, 600000);
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_DOUBLE_EQ(b.target, (30000 + 8125) * 0.5);
    EXPECT_DOUBLE_EQ(b.maximum, 25000);
    EXPECT_EQ(out, "TC: 5 moves in   50.0\nAdjusted timing to 19.0625 secs\nTL: 19.06/25.00\n");
}

// With an overhead per move, the budgets as searched: the hard limit keeps
// what the interface may charge beyond the search free, for this move and
// for every move still due in the control, and the reserve; the target
// keeps the reply time free (a search that outlasts the interface's own
// answer time costs little more), and never exceeds the hard limit.
TEST_F(TimeControlTest, OverheadComesOffEveryBudget) {
    struct Case {
        const char* name;
        int moves;  // per control, 0 for all, -1 fixed
        long long base, inc;
        int toGo;
        long long clock;
        double target, maximum;
    };
    const Case cases[] = {
        {"40/10s first move", 40, 10000, 0, 40, 10000, 218.75 - ReplyTime, 875 - 100},
        // The clock pays 4 x 100 ms of overhead: the hard limit keeps that.
        {"40/60s, 4 to go with 2.03 s", 40, 60000, 0, 4, 2030, 2030 * 0.875 / 4 - ReplyTime,
         2030 - 400 - ClockReserve},
        {"1 to go with 0.3 s", 40, 10000, 0, 1, 300, 300 * 0.5 - 100, 300 * 0.5 - 100},
        {"1 to go with 0.1 s", 40, 10000, 0, 1, 100, 0, 0},
        {"clock at 0", 40, 10000, 0, 5, 0, 0, 0},
        {"clock overdrawn", 0, 60000, 0, 0, -500, 0, 0},
        {"sudden death 60 s", 0, 60000, 0, 0, 60000, 876 - ReplyTime, 3504 - 100},
        {"increment larger than the clock", 0, 10000, 2000, 0, 50, 0, 0},
        {"10 s + 0.1 s at 1 s", 0, 10000, 100, 0, 1000, 27.1 - ReplyTime, 108.4 - 100},
        // No clock absorbs a slow answer: the overhead is kept twice.
        {"st 1", -1, 1000, 0, 0, 0, 1000 - ClockReserve - 200, 1000 - ClockReserve - 200},
        {"st 0", -1, 0, 0, 0, 0, 0, 0},
    };
    moveOverhead = 100;
    verbosity = 0;
    for (const Case& c : cases) {
        if (c.moves < 0) {
            SetFixedTime(c.base);
        } else {
            SetLevel(c.moves, c.base, c.inc);
            movesToGo[White] = c.toGo;
            clockTime[White] = c.clock;
        }
        TimeBudget b = AllocateTime(white);
        EXPECT_NEAR(b.target, c.target, 1e-6) << c.name;
        EXPECT_NEAR(b.maximum, c.maximum, 1e-6) << c.name;
    }
}

// Whatever the control and the clock, the hard limit leaves the overhead of
// each move due and the reserve, and the target never exceeds it.
TEST_F(TimeControlTest, HardLimitNeverReachesTheClock) {
    verbosity = 0;
    for (int overhead : {0, 30, 100, 1000}) {
        moveOverhead = overhead;
        for (int moves : {0, 1, 2, 5, 40, 60}) {
            for (long long inc : {0LL, 100LL, 2000LL}) {
                for (long long clock : {-1000LL, 0LL, 1LL, 150LL, 300LL, 1000LL, 2030LL, 10000LL, 60000LL,
                                        3600000LL, MaxClockTime}) {
                    for (int toGo = moves ? 1 : 0; toGo <= moves; toGo += moves > 5 ? 7 : 1) {
                        for (bool second : {false, true}) {
                            SetLevel(moves, 60000, inc);
                            if (second) SetSecondControl(20, 600000);
                            movesToGo[White] = toGo;
                            clockTime[White] = clock;
                            TimeBudget b = AllocateTime(white);
                            int due = toGo > 0 ? toGo : 1;
                            double room = static_cast<double>(clock) - due * overhead - ClockReserve;
                            SCOPED_TRACE(testing::Message() << "overhead " << overhead << " control " << moves
                                                            << " inc " << inc << " clock " << clock << " to go "
                                                            << toGo << " second " << second);
                            EXPECT_GE(b.target, 0);
                            EXPECT_LE(b.target, b.maximum);
                            EXPECT_LE(b.maximum, std::max(room, 0.0));
                        }
                    }
                }
            }
        }
    }
}

TEST_F(TimeControlTest, DeadlinesAndThePonderHit) {
    SetDeadlines(1000, {400, 1600});
    EXPECT_EQ(softLimit, 1400);
    EXPECT_EQ(earlyLimit, 1340);
    EXPECT_EQ(stopTime, 2600);

    // Pondering began at 1000 on a long clock; the opponent's move comes at
    // 5000, and the interface has told a clock of 1 s meanwhile: the
    // engine's time runs from the hit and its hard limit keeps that clock.
    verbosity = 0;
    moveOverhead = 100;
    SetLevel(0, 300000, 0);
    AllocateTime(white);
    SetDeadlines(1000, {4380, 17520});
    SetEngineClock(1000);
    TightenDeadlinesAtHit(5000);
    EXPECT_EQ(clockTime[White], 1000);
    EXPECT_LE(stopTime, 5000 + 1000 - 100 - ClockReserve);
    EXPECT_LE(softLimit, stopTime);
    // A hit that leaves the budget of the ponder start in force.
    SetLevel(0, 300000, 0);
    SetDeadlines(1000, {100, 400});
    TightenDeadlinesAtHit(1200);
    EXPECT_EQ(softLimit, 1100);
    EXPECT_EQ(stopTime, 1400);
}

TEST_F(TimeControlTest, ClocksCountDownAndSwitchControls) {
    SetLevel(2, 100000, 3000);
    UpdateClock(white, 10250);
    EXPECT_EQ(clockTime[White], 92750);
    EXPECT_EQ(movesToGo[White], 1);

    SetSecondControl(20, 600000);
    testing::internal::CaptureStdout();
    UpdateClock(white, 5000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switching to second time control.\n");
    EXPECT_EQ(clockTime[White], 92750 + 3000 - 5000 + 600000);
    EXPECT_EQ(movesToGo[White], 20);
    EXPECT_FALSE(secondControlPending);

    // Black runs out of its first control later and gets the second one.
    UpdateClock(black, 1000);
    testing::internal::CaptureStdout();
    UpdateClock(black, 1000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(movesToGo[Black], 20);
    EXPECT_EQ(clockTime[Black], 100000 + 2 * (3000 - 1000) + 600000);

    // All moves: no count, only the clock.
    SetLevel(0, 100000, 0);
    UpdateClock(white, 7000);
    EXPECT_EQ(clockTime[White], 93000);
    EXPECT_EQ(movesToGo[White], 0);
    // Very large clocks are held where sums cannot overflow.
    SetLevel(0, MaxClockTime, MaxClockTime);
    UpdateClock(white, -MaxClockTime);
    EXPECT_EQ(clockTime[White], MaxClockTime);
}

TEST_F(TimeControlTest, ClocksSetByRoleGoToTheEnginesColour) {
    // Set before the engine knows its colour, as xboard does before "go".
    SetEngineClock(5000);
    SetOpponentClock(7000);
    EXPECT_EQ(clockTime[White], 300000);
    AssignClocks(White);
    EXPECT_EQ(clockTime[White], 5000);
    EXPECT_EQ(clockTime[Black], 7000);
    // Assigned once: the engine's own charging is not undone later.
    UpdateClock(white, 1000);
    AssignClocks(White);
    EXPECT_EQ(clockTime[White], 4000);
    SetEngineClock(-250);
    AssignClocks(Black);
    EXPECT_EQ(clockTime[Black], -250);
    EXPECT_EQ(clockTime[White], 4000);
    // A new control forgets clocks not yet assigned.
    SetEngineClock(1);
    SetLevel(40, 300000, 0);
    AssignClocks(White);
    EXPECT_EQ(clockTime[White], 300000);
}

TEST_F(TimeControlTest, ClocksByColour) {
    SetClocks(Black, 60000, 30000, 1000, 200, 0);
    EXPECT_EQ(clockTime[White], 60000);
    EXPECT_EQ(clockTime[Black], 30000);
    EXPECT_EQ(increment, 200);
    EXPECT_EQ(movesToGo[Black], 0);
    std::string out;
    TimeBudget b = Allocate(black, &out);
    EXPECT_NEAR(b.target, 30000 * 0.0146 + 150, 1e-9);
    SetClocks(White, 10000, 10000, 0, 0, 3);
    b = Allocate(white, &out);
    EXPECT_EQ(movesToGo[White], 3);
    EXPECT_DOUBLE_EQ(b.target, 10000 * 0.875 / 3);
}
