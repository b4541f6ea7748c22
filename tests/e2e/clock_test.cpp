// Clocks at their edges through the real binary: what the engine budgets
// (its "TL:" line, target/maximum in seconds) and how soon it answers, for
// clocks at zero or overdrawn, one move to go, increments larger than the
// clock, fixed times, a second control, clocks too large for plain sums,
// and a ponder hit on a short clock. The overhead is set to 120 ms.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

const KivOptions WithOverhead{.files = {{".kivrc", "overhead=120\n"}}};

long long Milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The first budget line in text (that of the engine's move: pondering
// follows it), "" when there is none.
std::string FirstBudget(const std::string& text) {
    size_t at = text.find("TL: ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

struct ClockCase {
    const char* name;
    const char* setup;  // xboard commands before "go"
    const char* budget;
    int answerWithinMs;  // the clock's own bound, or a generous one
    bool moveNow;        // the budget is long: "?" asks for the move
};

// Budgets with an overhead of 120 ms, a reply time of 20 ms and a reserve of
// 20 ms: the hard limit leaves the overhead of every move still due and the
// reserve; the target leaves the reply time.
const ClockCase XboardCases[] = {
    {"clock at 0 s", "level 40 5 0\ntime 0\notim 0\n", "TL: 0.00/0.00", 1000, false},
    {"overdrawn clock", "level 40 5 0\ntime -500\notim 3000\n", "TL: 0.00/0.00", 1000, false},
    // M is half the clock, 150 ms, less the overhead: 30 ms.
    {"1 move to go with 0.3 s", "level 1 0:10 0\ntime 30\notim 30\n", "TL: 0.03/0.03", 300, false},
    {"increment larger than the clock", "level 0 0:01 5\ntime 50\notim 50\n", "TL: 0.00/0.00", 500, false},
    {"8 s and 0.1 s increment", "level 0 0:10 0.1\ntime 800\notim 800\n", "TL: 0.17/0.65", 800, false},
    // 10^9 ms, the most a clock command can say, with 40 moves to go and
    // for all moves: no sum overflows, and the search can be asked to move.
    {"very large clock, 40 moves", "level 40 1000000 0\ntime 99999999999\notim 99999999999\n",
     "TL: 21874.98/87499.88", 5000, true},
    {"very large clock, all moves", "level 0 1000000 0\ntime 99999999999\notim 99999999999\n",
     "TL: 14599.98/58399.88", 5000, true},
};

}  // namespace

TEST(Clock, EdgesOfTheXboardClock) {
    for (const ClockCase& c : XboardCases) {
        SCOPED_TRACE(c.name);
        KivSession kiv(WithOverhead);
        kiv.Send(std::string("xboard\n") + c.setup);
        const long long slack = kiv.TimingSlackMs("ping 1\n", "pong 1\n");
        long long start = Milliseconds();
        kiv.Send("go\n");
        if (c.moveNow) {
            usleep(300000);
            start = Milliseconds();
            kiv.Send("?\n");
        }
        std::string move = kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n", 20000);
        long long took = Milliseconds() - start;
        ASSERT_NE(move, "");
        EXPECT_LT(took, c.answerWithinMs + slack);
        EXPECT_EQ(FirstBudget(kiv.ReadFile("Kiv.log")), c.budget);
    }
}

// xboard's st: a fixed time for every move, less the overhead and the
// reserve; "st 0" names no time and is refused, and the control stays.
TEST(Clock, XboardFixedTimes) {
    for (const char* st : {"st 1", "st 0.5"}) {
        SCOPED_TRACE(st);
        KivSession kiv(WithOverhead);
        kiv.Send(std::string("xboard\nprotover 2\n") + st + "\n");
        const long long slack = kiv.TimingSlackMs("ping 1\n", "pong 1\n");
        long long start = Milliseconds();
        kiv.Send("go\n");
        ASSERT_NE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n"), "");
        long long took = Milliseconds() - start;
        EXPECT_LT(took, (std::string(st) == "st 1" ? 1000 : 500) + slack);
        // It did think: st 0.5 leaves 240 ms, and an iteration that cannot
        // end in them is not begun, so 100 ms is a fair answer; a move from
        // no time at all comes within a few.
        EXPECT_GT(took, 40);
    }
    KivSession kiv(WithOverhead);
    kiv.Send("xboard\nprotover 2\nlevel 0 1 0\nst 0\n");
    EXPECT_TRUE(kiv.WaitFor("Error (value out of range): st 0\n"));
    kiv.Send("go\n");
    ASSERT_NE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n"), "");
    EXPECT_EQ(FirstBudget(kiv.ReadFile("Kiv.log")), "TL: 0.86/3.38");  // a minute for all moves
}

// The console's fixed times and its second control.
TEST(Clock, FixedTimesAndTheSecondControl) {
    struct Case {
        const char* setup;
        const char* budget;  // "" when none is printed
        int answerWithinMs;
    } cases[] = {
        // The search stops 260 ms short of the second; the rest of the room
        // is for a loaded machine or a sanitizer build, where the answer
        // itself takes that long.
        {"level fixed/0\n", "", 1000},
        {"level fixed/1\n", "", 1500},
        // The first control's last move, with 4 s left and 40 moves in an
        // hour to come: the adjusted target, held to half the clock.
        {"level 1/1 40/60\ntime 400\n", "TL: 1.32/1.88", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        KivSession kiv(WithOverhead);
        kiv.Send(c.setup);
        const long long slack = kiv.TimingSlackMs("name Probe\n", "Your name is Probe\n");
        long long start = Milliseconds();
        kiv.Send("go\n");
        std::string move = kiv.WaitForPattern("\033\\[7mWhite\\(1\\): [^\033]+\033\\[0m\n", 20000);
        long long took = Milliseconds() - start;
        ASSERT_NE(move, "");
        EXPECT_LT(took, c.answerWithinMs + slack);
        EXPECT_EQ(FirstBudget(kiv.Output()), c.budget);
    }
    KivSession kiv(WithOverhead);
    kiv.Send("level 1/1 40/60\ntime 400\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("Switching to second time control.\n"));
}

// The opponent plays the move the engine ponders on when the engine's clock
// is nearly gone: the budget at the hit is taken from that clock, not from
// the one the pondering began with.
TEST(Clock, APonderHitOnAShortClockAnswersInTime) {
    KivSession kiv(WithOverhead);
    kiv.Send("xboard\nlevel 40 5 0\ntime 30000\notim 30000\n");
    const long long slack = kiv.TimingSlackMs("ping 1\n", "pong 1\n");
    kiv.Send("go\n");
    ASSERT_NE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n"), "");
    // The expected reply, from the log's "(in Permanent Brain)" line.
    std::string expected;
    for (int i = 0; i < 200 && expected.empty(); i++) {
        std::string log = kiv.ReadFile("Kiv.log");
        size_t at = log.find(" (in Permanent Brain)");
        if (at != std::string::npos) {
            size_t from = log.rfind(' ', at - 1) + 1;
            expected = log.substr(from, at - from);
        } else {
            usleep(10000);
        }
    }
    ASSERT_NE(expected, "");
    usleep(300000);  // pondering well under way, on a clock of 30 s
    long long start = Milliseconds();
    kiv.Send("time 50\notim 29000\n" + expected + "\n");
    ASSERT_NE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n"), "");
    EXPECT_LT(Milliseconds() - start, 500 + slack);
    EXPECT_NE(kiv.ReadFile("Kiv.log").find("PB Hit!"), std::string::npos);
}
