// Time budgets for every kind of control, the clocks after a move, the
// clocks the interfaces set, and the time manager's rules. Times in
// milliseconds.
#include <gtest/gtest.h>

#include "base/output.h"
#include "board/position.h"
#include "search/timecontrol.h"
#include "search/timemanager.h"

namespace {

class TimeControlTest : public testing::Test {
protected:
    void SetUp() override {
        verbosity = 2;
        // The formulas' own figures first; the overhead's share is tested
        // on its own.
        clock.moveOverhead = 0;
        white = NewPosition("4k3/8/8/8/8/8/8/4K3 w - -");
        black = NewPosition("4k3/8/8/8/8/8/8/4K3 b - -");
    }
    void TearDown() override {
        FreePosition(white);
        FreePosition(black);
    }
    TimeBudget AllocateTime(const Position* p) { return ::AllocateTime(clock, moveTime, p->ToMove, true); }
    TimeBudget Allocate(const Position* p, std::string* output) {
        testing::internal::CaptureStdout();
        TimeBudget b = AllocateTime(p);
        *output = testing::internal::GetCapturedStdout();
        return b;
    }

    GameClock clock;
    long long moveTime = 0;  // the limit of a search's own
    Position* white = nullptr;
    Position* black = nullptr;
};

}  // namespace

TEST_F(TimeControlTest, MovesToGoAndSuddenDeath) {
    std::string out;
    TimeBudget b = Allocate(white, &out);
    EXPECT_DOUBLE_EQ(b.target, 4375);
    EXPECT_DOUBLE_EQ(b.maximum, 17500);
    EXPECT_EQ(out, "TC: 60 moves in   5:00\nTL: 4.38/17.50\n");

    clock.SetLevel(0, 300000, 0);
    b = Allocate(black, &out);
    EXPECT_DOUBLE_EQ(b.target, 4380);
    EXPECT_DOUBLE_EQ(b.maximum, 17520);
    EXPECT_EQ(out, "TC: all moves in   5:00\nTL: 4.38/17.52\n");

    // An increment adds three quarters of itself; the clock's share is capped.
    clock.SetLevel(0, 60000, 1000);
    b = Allocate(white, &out);
    EXPECT_DOUBLE_EQ(b.target, 60000 * 0.0271);
    EXPECT_DOUBLE_EQ(b.maximum, 4 * 60000 * 0.0271);
}

TEST_F(TimeControlTest, FixedTimePrintsNothing) {
    clock.SetFixedTime(10000);
    std::string out;
    TimeBudget b = Allocate(white, &out);
    // Not the whole 10 s: an interface that gives 10 s per move flags a
    // search that stops exactly then, so the reserve stays free.
    EXPECT_EQ(b.target, 10000 - ClockReserve);
    EXPECT_EQ(b.maximum, 10000 - ClockReserve);
    EXPECT_EQ(out, "");
    // A move time of the search's own overrides the control.
    moveTime = 500;
    b = Allocate(white, &out);
    EXPECT_EQ(b.maximum, 500 - ClockReserve);
    moveTime = 0;
    clock.SetLevel(40, 300000, 0);
    moveTime = 2000;
    b = Allocate(white, &out);
    EXPECT_EQ(b.maximum, 2000 - ClockReserve);
    EXPECT_EQ(out, "");
}

TEST_F(TimeControlTest, ShortClockAndOverdrawnClock) {
    std::string out;
    clock.movesToGo[White] = 1;
    clock.clockTime[White] = 10000;
    TimeBudget b = Allocate(white, &out);
    // T would be 8.125 s (the cap), 4T exceeds the clock: M is half the clock.
    EXPECT_DOUBLE_EQ(b.maximum, 5000);
    EXPECT_DOUBLE_EQ(b.target, 5000 * 0.67);
    EXPECT_EQ(out, "TC: 1 moves in   10.0\nTL: 3.35/5.00\n");

    // The formulas give -3.35/-5.00 here, which stopped the search before
    // it had a move; a budget of 0 plays the first iteration's best move.
    clock.movesToGo[Black] = 10;
    clock.clockTime[Black] = -10000;
    b = Allocate(black, &out);
    EXPECT_EQ(b.target, 0);
    EXPECT_EQ(b.maximum, 0);
    EXPECT_EQ(out, "TC: 10 moves in    0.0\nTL: 0.00/0.00\n");
}

TEST_F(TimeControlTest, SecondControlNearTheEndOfTheFirst) {
    clock.movesToGo[White] = 5;
    clock.clockTime[White] = 50000;
    clock.SetSecondControl(20, 600000);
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
        {"clock.increment larger than the clock", 0, 10000, 2000, 0, 50, 0, 0},
        {"10 s + 0.1 s at 1 s", 0, 10000, 100, 0, 1000, 27.1 - ReplyTime, 108.4 - 100},
        // No clock absorbs a slow answer: the overhead is kept twice.
        {"st 1", -1, 1000, 0, 0, 0, 1000 - ClockReserve - 200, 1000 - ClockReserve - 200},
        {"st 0", -1, 0, 0, 0, 0, 0, 0},
    };
    clock.moveOverhead = 100;
    verbosity = 0;
    for (const Case& c : cases) {
        if (c.moves < 0) {
            clock.SetFixedTime(c.base);
        } else {
            clock.SetLevel(c.moves, c.base, c.inc);
            clock.movesToGo[White] = c.toGo;
            clock.clockTime[White] = c.clock;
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
        clock.moveOverhead = overhead;
        for (int moves : {0, 1, 2, 5, 40, 60}) {
            for (long long inc : {0LL, 100LL, 2000LL}) {
                for (long long left : {-1000LL, 0LL, 1LL, 150LL, 300LL, 1000LL, 2030LL, 10000LL, 60000LL,
                                        3600000LL, MaxClockTime}) {
                    for (int toGo = moves ? 1 : 0; toGo <= moves; toGo += moves > 5 ? 7 : 1) {
                        for (bool second : {false, true}) {
                            clock.SetLevel(moves, 60000, inc);
                            if (second) clock.SetSecondControl(20, 600000);
                            clock.movesToGo[White] = toGo;
                            clock.clockTime[White] = left;
                            TimeBudget b = AllocateTime(white);
                            int due = toGo > 0 ? toGo : 1;
                            double room = static_cast<double>(left) - due * overhead - ClockReserve;
                            SCOPED_TRACE(testing::Message() << "overhead " << overhead << " control " << moves
                                                            << " inc " << inc << " clock " << left << " to go "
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
    SearchRequest request;
    request.mode = ModePonder;
    verbosity = 0;
    TimeManager time(request, White, 1000);
    time.SetDeadlines(1000, {400, 1600});
    EXPECT_EQ(time.SoftLimit(), 1400);
    EXPECT_EQ(time.EarlyLimit(), 1340);
    EXPECT_EQ(time.StopTime(), 2600);

    // Pondering began at 1000 on a long clock; the opponent's move comes at
    // 5000, and the interface has told a clock of 1 s meanwhile: the
    // engine's time runs from the hit and its hard limit keeps that clock.
    // A second in sudden death leaves nothing beyond the overhead: the hit
    // stops the search at once.
    clock.moveOverhead = 100;
    clock.SetLevel(0, 300000, 0);
    time.SetDeadlines(1000, {4380, 17520});
    clock.SetEngineClock(1000);
    EXPECT_TRUE(time.PonderHit(5000, 5000, clock));
    EXPECT_EQ(time.Mode(), ModeNormal);
    EXPECT_TRUE(time.Timed());
    EXPECT_EQ(clock.clockTime[White], 1000);
    EXPECT_LE(time.StopTime(), 5000 + 1000 - 100 - ClockReserve);
    EXPECT_LE(time.SoftLimit(), time.StopTime());
    // A hit that leaves the budget of the ponder start in force; read at
    // 1500, past the hard limit, the time is up at once.
    clock.SetLevel(0, 300000, 0);
    TimeManager later(request, White, 1000);
    later.SetDeadlines(1000, {100, 400});
    EXPECT_TRUE(later.PonderHit(1200, 1500, clock));
    EXPECT_EQ(later.SoftLimit(), 1100);
    EXPECT_EQ(later.StopTime(), 1400);
}

// What the time manager answers: the hard limit and the node limit at a
// poll, the soft limit after an iteration's first move, and whether to
// begin another iteration; while pondering no rule stops, but one that
// fired makes the ponder hit's answer "time is up".
TEST_F(TimeControlTest, TheTimeManagersAnswers) {
    verbosity = 0;
    SearchRequest timed;
    timed.clock.moveOverhead = 0;
    timed.clock.SetFixedTime(1000 + ClockReserve);  // soft and hard limit 1000 ms after the start
    TimeManager time(timed, White, 0);
    ASSERT_EQ(time.SoftLimit(), 1000);
    ASSERT_EQ(time.StopTime(), 1000);
    struct Poll {
        long long now, nodes;
        int iteration;
        bool stop;
    } polls[] = {
        {999, 0, 5, false},
        {1000, 0, 5, true},
        // The first iterations run on whatever the clock says.
        {5000, 0, FirstTimedIteration - 1, false},
        {5000, 0, FirstTimedIteration, true},
    };
    for (const Poll& p : polls) EXPECT_EQ(time.StopNow(p.now, p.nodes, p.iteration), p.stop) << p.now;
    EXPECT_FALSE(time.StopAfterFirstMove(999, 5));
    EXPECT_TRUE(time.StopAfterFirstMove(1000, 5));
    EXPECT_FALSE(time.StopAfterFirstMove(1000, FirstTimedIteration - 1));
    // After an iteration: past the soft limit, or when the next one could
    // not search its first move before it (the last took 300 ms), no more.
    EXPECT_TRUE(time.StartIteration(5, 600, 400, false));
    EXPECT_FALSE(time.StartIteration(5, 800, 500, false));
    EXPECT_FALSE(time.StartIteration(5, 1000, 990, false));
    // A smooth iteration stops at 85 % of the soft limit.
    EXPECT_TRUE(time.StartIteration(5, 849, 840, true));
    EXPECT_FALSE(time.StartIteration(5, 850, 840, true));
    // The first iterations run on whatever the clock says.
    EXPECT_TRUE(time.StartIteration(FirstTimedIteration - 2, 5000, 10, false));

    SearchRequest limited = timed;
    limited.limits = {.depth = 6, .nodes = 5000};
    TimeManager limits(limited, White, 0);
    EXPECT_TRUE(limits.StopNow(10, 5000, 1));
    EXPECT_FALSE(limits.StopNow(10, 4999, 1));
    EXPECT_FALSE(limits.LimitReached(5, 100));
    EXPECT_TRUE(limits.LimitReached(6, 100));
    EXPECT_TRUE(limits.LimitReached(2, 5000));

    // An iteration budget ends the search only after the least iterations.
    SearchRequest budget = timed;
    budget.limits = {.iterationNodes = 300, .leastIterations = 2};
    TimeManager budgeted(budget, White, 0);
    EXPECT_FALSE(budgeted.LimitReached(1, 5000));
    EXPECT_FALSE(budgeted.LimitReached(2, 299));
    EXPECT_TRUE(budgeted.LimitReached(2, 300));
    budget.limits.leastIterations = 0;
    EXPECT_TRUE(TimeManager(budget, White, 0).LimitReached(1, 300));

    SearchRequest puzzle = timed;
    puzzle.mode = ModePuzzle;
    TimeManager puzzling(puzzle, White, 0);
    EXPECT_FALSE(puzzling.LimitReached(4, 0));
    EXPECT_TRUE(puzzling.LimitReached(5, 0));

    SearchRequest ponder = timed;
    ponder.mode = ModePonder;
    TimeManager pondering(ponder, White, 0);
    EXPECT_FALSE(pondering.StopNow(5000, 0, 10));
    EXPECT_TRUE(pondering.StartIteration(10, 5000, 100, false));
    GameClock game = timed.clock;
    EXPECT_TRUE(pondering.PonderHit(4000, 4000, game));  // the rule fired at 5000
    TimeManager quiet(ponder, White, 0);
    EXPECT_FALSE(quiet.PonderHit(200, 300, game));
    EXPECT_TRUE(quiet.StopNow(1300, 0, 10));  // timed now, from the hit on
    SearchRequest infinite = timed;
    infinite.limits.infinite = true;
    TimeManager endless(infinite, White, 0);
    EXPECT_FALSE(endless.Timed());
    EXPECT_FALSE(endless.StopNow(100000, 0, 30));
}

TEST_F(TimeControlTest, ClocksCountDownAndSwitchControls) {
    clock.SetLevel(2, 100000, 3000);
    clock.UpdateClock(white, 10250);
    EXPECT_EQ(clock.clockTime[White], 92750);
    EXPECT_EQ(clock.movesToGo[White], 1);

    clock.SetSecondControl(20, 600000);
    testing::internal::CaptureStdout();
    clock.UpdateClock(white, 5000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switching to second time control.\n");
    EXPECT_EQ(clock.clockTime[White], 92750 + 3000 - 5000 + 600000);
    EXPECT_EQ(clock.movesToGo[White], 20);
    EXPECT_FALSE(clock.secondControlPending);

    // Black runs out of its first control later and gets the second one.
    clock.UpdateClock(black, 1000);
    testing::internal::CaptureStdout();
    clock.UpdateClock(black, 1000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(clock.movesToGo[Black], 20);
    EXPECT_EQ(clock.clockTime[Black], 100000 + 2 * (3000 - 1000) + 600000);

    // All moves: no count, only the clock.
    clock.SetLevel(0, 100000, 0);
    clock.UpdateClock(white, 7000);
    EXPECT_EQ(clock.clockTime[White], 93000);
    EXPECT_EQ(clock.movesToGo[White], 0);
    // Very large clocks are held where sums cannot overflow.
    clock.SetLevel(0, MaxClockTime, MaxClockTime);
    clock.UpdateClock(white, -MaxClockTime);
    EXPECT_EQ(clock.clockTime[White], MaxClockTime);
}

TEST_F(TimeControlTest, ClocksSetByRoleGoToTheEnginesColour) {
    // Set before the engine knows its colour, as xboard does before "go".
    clock.SetEngineClock(5000);
    clock.SetOpponentClock(7000);
    EXPECT_EQ(clock.clockTime[White], 300000);
    clock.AssignClocks(White);
    EXPECT_EQ(clock.clockTime[White], 5000);
    EXPECT_EQ(clock.clockTime[Black], 7000);
    // Assigned once: the engine's own charging is not undone later.
    clock.UpdateClock(white, 1000);
    clock.AssignClocks(White);
    EXPECT_EQ(clock.clockTime[White], 4000);
    clock.SetEngineClock(-250);
    clock.AssignClocks(Black);
    EXPECT_EQ(clock.clockTime[Black], -250);
    EXPECT_EQ(clock.clockTime[White], 4000);
    // A new control forgets clocks not yet assigned.
    clock.SetEngineClock(1);
    clock.SetLevel(40, 300000, 0);
    clock.AssignClocks(White);
    EXPECT_EQ(clock.clockTime[White], 300000);
}

TEST_F(TimeControlTest, ClocksByColour) {
    clock.SetClocks(Black, 60000, 30000, 1000, 200, 0);
    EXPECT_EQ(clock.clockTime[White], 60000);
    EXPECT_EQ(clock.clockTime[Black], 30000);
    EXPECT_EQ(clock.increment, 200);
    EXPECT_EQ(clock.movesToGo[Black], 0);
    std::string out;
    TimeBudget b = Allocate(black, &out);
    EXPECT_NEAR(b.target, 30000 * 0.0146 + 150, 1e-9);
    clock.SetClocks(White, 10000, 10000, 0, 0, 3);
    b = Allocate(white, &out);
    EXPECT_EQ(clock.movesToGo[White], 3);
    EXPECT_DOUBLE_EQ(b.target, 10000 * 0.875 / 3);
}
