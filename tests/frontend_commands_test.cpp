// The line classifier and the handlers that set the clocks, called directly
// so that the values they store can be read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/text.h"
#include "board/position.h"
#include "frontend/commands.h"
#include "frontend/handlers.h"
#include "frontend/engine.h"

namespace {

// Times in seconds; the clock keeps milliseconds.
struct Control {
    // A moves value of 0 stands for a control with no move count, as "sd/5+3" gives.
    int moves, time, inc;
    // The two fields after this one are compared only when it is true; the tests pass 0 for them
    // otherwise.
    bool second;
    int secondMoves, secondTime;
};

// googletest builds a new fixture for each test, so engine settings never leak between tests, but
// within one test every Run works on the state the previous one left.
class Frontend : public testing::Test {
protected:
    // Runs a handler on the engine, with a modifiable copy of its argument.
    void Run(CommandHandler handler, const char* argument) {
        // A std::string must not be built from a null pointer, so a missing argument goes straight
        // to the handler, in the form ParseInput reports it.
        if (!argument) return handler(engine, nullptr);
        std::string text = argument;
        handler(engine, text.data());
    }
    void ExpectControl(const Control& c) const;

    Engine engine;
};

// One control is stored several times: the moves per control and the moves each side still has,
// the base time and both running clocks. A level command must reset them all together.
void Frontend::ExpectControl(const Control& c) const {
    EXPECT_EQ(engine.clock.movesPerControl, c.moves);
    EXPECT_EQ(engine.clock.movesToGo[White], c.moves);
    EXPECT_EQ(engine.clock.movesToGo[Black], c.moves);
    EXPECT_EQ(engine.clock.controlTime, 1000LL * c.time);
    EXPECT_EQ(engine.clock.clockTime[White], 1000LL * c.time);
    EXPECT_EQ(engine.clock.clockTime[Black], 1000LL * c.time);
    EXPECT_EQ(engine.clock.increment, 1000LL * c.inc);
    EXPECT_EQ(engine.clock.secondControlPending, c.second);
    // With no second control pending, its stored moves and time may hold anything.
    if (c.second) {
        EXPECT_EQ(engine.clock.secondMoves, c.secondMoves);
        EXPECT_EQ(engine.clock.secondTime, 1000LL * c.secondTime);
    }
}

TEST_F(Frontend, XboardLevel) {
    engine.xboardMode = true;
    Run(HandleLevel, "40 5 0");
    ExpectControl({40, 300, 0, false, 0, 0});
    // The base time is minutes with optional seconds: 2:30 is 2 * 60 + 30 = 150 seconds.
    Run(HandleLevel, "0 2:30 5");
    ExpectControl({0, 150, 5, false, 0, 0});
    Run(HandleLevel, "0 1");  // a missing increment is 0
    ExpectControl({0, 60, 0, false, 0, 0});
    // Both incomplete calls follow a known control, so the check after them shows that it
    // survived.
    Run(HandleLevel, "7");  // no base time: nothing changes
    Run(HandleLevel, nullptr);
    ExpectControl({0, 60, 0, false, 0, 0});
    // Absurd values are held to what the clock arithmetic can carry.
    Run(HandleLevel, "99999999999 99999999999 -99999999999");
    // Moves stop at 1000000, minutes at 16666 (999960 seconds, or 999960000 ms) and the negative
    // increment rises to 0.
    ExpectControl({1000000, 16666 * 60, 0, false, 0, 0});
}

TEST_F(Frontend, ConsoleLevel) {
    Run(HandleLevel, "40/5");
    ExpectControl({40, 300, 0, false, 0, 0});
    Run(HandleLevel, "sd/5+3");
    ExpectControl({0, 300, 3, false, 0, 0});
    // The word after the blank is the second control: 20 moves in 60 minutes, stored as 3600
    // seconds.
    Run(HandleLevel, "40/120 20/60");
    ExpectControl({40, 7200, 0, true, 20, 3600});
    // The pending flag set by the line before must be cleared here.
    Run(HandleLevel, "40/5");  // a later control without a second one
    ExpectControl({40, 300, 0, false, 0, 0});
    Run(HandleLevel, "30/10 sd/15");
    ExpectControl({30, 600, 0, true, 0, 900});
    // Here 10 means seconds, not minutes, and movesPerControl becomes -1 to mark a fixed time per
    // move. The 600000 ms and 30 moves below are left from "30/10".
    Run(HandleLevel, "fixed/10");  // clocks and moves stay as they were
    EXPECT_EQ(engine.clock.movesPerControl, -1);
    EXPECT_EQ(engine.clock.controlTime, 10000);
    EXPECT_EQ(engine.clock.clockTime[White], 600000);
    EXPECT_EQ(engine.clock.movesToGo[Black], 30);
    Run(HandleLevel, "40");  // malformed: nothing changes
    Run(HandleLevel, "/");
    EXPECT_EQ(engine.clock.movesPerControl, -1);
    EXPECT_EQ(engine.clock.controlTime, 10000);
    Run(HandleLevel, "1/99999999999+99999999999");
    ExpectControl({1, 16666 * 60, 1000000, false, 0, 0});
}

// ExpectControl takes whole seconds, so these checks read the milliseconds directly: 0.1 seconds
// is 100.
TEST_F(Frontend, XboardIncrementsAndFixedTimesMayHaveFractions) {
    engine.xboardMode = true;
    Run(HandleLevel, "0 0:10 0.1");
    EXPECT_EQ(engine.clock.movesPerControl, 0);
    EXPECT_EQ(engine.clock.clockTime[White], 10000);
    EXPECT_EQ(engine.clock.increment, 100);
    Run(HandleLevel, "40 0:30 -3");  // no negative increment
    EXPECT_EQ(engine.clock.increment, 0);
    EXPECT_EQ(engine.clock.clockTime[Black], 30000);
    Run(HandleSt, "1");
    EXPECT_EQ(engine.clock.movesPerControl, -1);
    EXPECT_EQ(engine.clock.controlTime, 1000);
    Run(HandleSt, "0.25");
    EXPECT_EQ(engine.clock.controlTime, 250);
    Run(HandleSt, "-1");  // a time below 0 is none
    EXPECT_EQ(engine.clock.controlTime, 0);
    // NaN fails every ordered comparison, so a plain range check can let it through; it has to end
    // up as 0.
    Run(HandleSt, "nan");
    EXPECT_EQ(engine.clock.controlTime, 0);
    // The value is far beyond 64 bits, so it must be limited before it is converted to an integer;
    // the limit is 1000000 seconds.
    Run(HandleSt, "1e30");
    EXPECT_EQ(engine.clock.controlTime, 1000000000LL);
    Run(HandleSt, nullptr);
    EXPECT_EQ(engine.clock.controlTime, 1000000000LL);
}

// time and otim name the engine's and the opponent's clock in hundredths,
// whatever colour the engine plays: the colour is known at its turn.
TEST_F(Frontend, TimeAndOtimSetTheClocksByRole) {
    Run(HandleLevel, "40/5");
    Run(HandleTime, "12345");
    Run(HandleOtim, "678");
    // The argument is the engine's colour: White gets the time report, 12345 * 10 = 123450 ms, and
    // Black the otim report.
    engine.clock.AssignClocks(White);  // a fresh engine that plays White after "go"
    EXPECT_EQ(engine.clock.clockTime[White], 123450);
    EXPECT_EQ(engine.clock.clockTime[Black], 6780);
    Run(HandleTime, "-250");  // an interface may report an overstepped clock
    Run(HandleOtim, nullptr);
    engine.clock.AssignClocks(Black);
    EXPECT_EQ(engine.clock.clockTime[Black], -2500);
    // The first AssignClocks used up the otim report of 6780. With no new one, White keeps the
    // time it already had.
    EXPECT_EQ(engine.clock.clockTime[White], 123450);
    Run(HandleTime, "x");
    Run(HandleTime, "99999999999");
    engine.clock.AssignClocks(White);
    EXPECT_EQ(engine.clock.clockTime[White], 1000000000LL);
}

// The first word alone decides: once it reads as a move, the words after it don't matter and no
// handler is set.
TEST_F(Frontend, ParseInputTakesMovesFirst) {
    char line[] = "e4 save me\n";
    ParsedInput parsed;
    ASSERT_TRUE(ParseInput(engine, line, &parsed));
    EXPECT_NE(parsed.move, 0);
    EXPECT_EQ(parsed.handler, nullptr);
}

// Blanks before the command are skipped, but just one delimiter after it is dropped. Further
// blanks, inner and trailing ones included, belong to the argument; the line end does not.
TEST_F(Frontend, ParseInputArgumentIsTheRestOfTheLine) {
    struct {
        const char* line;
        const char* argument;  // nullptr for none
    } cases[] = {
        {"name  Bob  Smith \r\n", " Bob  Smith "},
        {"name\tx\n", "x"},
        {"name\n", nullptr},
        {"name", nullptr},
        {"  name x", "x"},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        ParsedInput parsed;
        ASSERT_TRUE(ParseInput(engine, line.data(), &parsed)) << c.line;
        EXPECT_EQ(parsed.handler, HandleName);
        EXPECT_TRUE(parsed.duringSearch);
        EXPECT_FALSE(parsed.abortsSearch);
        if (c.argument)
            EXPECT_STREQ(parsed.argument, c.argument) << c.line;
        else
            EXPECT_EQ(parsed.argument, nullptr) << c.line;
    }
}

// Names match in full and in the same case, and a well-formed move such as e5 is refused when the
// side to move can't play it.
TEST_F(Frontend, ParseInputRejectsTheUnknown) {
    for (const char* text : {"", "  \t\r\n", "Name x", "nam", "e5", "xyzzy"}) {
        std::string line = text;
        ParsedInput parsed;
        EXPECT_FALSE(ParseInput(engine, line.data(), &parsed)) << text;
    }
}

// The table ends at the entry with a null name. The expected strings follow table order, so
// adding, moving or reflagging a command means updating them.
TEST(CommandTable, FlagsOfTheSearchCommands) {
    int rows = 0;
    std::string during, aborts;
    for (const Command* c = commandTable; c->name; c++, rows++) {
        if (c->duringSearch) during += std::string(c->name) + " ";
        if (c->abortsSearch) aborts += std::string(c->name) + " ";
        // "distribution" is exactly 12 characters long and sets the limit.
        EXPECT_LE(strlen(c->name), 12u);
    }
    EXPECT_EQ(rows, 42);
    EXPECT_EQ(during,
              "chess960 d distribution easy exit flatten force hard help name new nopost post quit show time undo "
              "warranty ? ");
    EXPECT_EQ(aborts, "chess960 exit new undo ");
}

TEST(NextToken, SkipsAdjacentDelimiters) {
    char text[] = "  ab  cd";
    char* cursor = text;
    EXPECT_STREQ(NextToken(" \t", &cursor), "ab");
    EXPECT_STREQ(NextToken(" \t", &cursor), "cd");
    EXPECT_EQ(NextToken(" \t", &cursor), nullptr);
    EXPECT_EQ(NextToken(" \t", nullptr), nullptr);
    char line[] = "save  my game \r\n";
    cursor = line;
    EXPECT_STREQ(NextToken(" \t\n\r", &cursor), "save");
    // The delimiters may change between calls. With line ends alone, the rest of the line is one
    // token; of the two blanks after "save", the first went with that token and the second stays.
    EXPECT_STREQ(NextToken("\n\r", &cursor), " my game ");
    EXPECT_EQ(NextToken("\n\r", &cursor), nullptr);
}

TEST(TextToInt, ReadsLikeAtoiWithinLimits) {
    EXPECT_EQ(TextToInt("  42xyz", 0, 100), 42);
    EXPECT_EQ(TextToInt("abc", -5, 5), 0);
    // Text without a number reads as 0, which is then raised to the lower limit of 3.
    EXPECT_EQ(TextToInt("abc", 3, 5), 3);
    EXPECT_EQ(TextToInt("-99999999999999999999", -7, 7), -7);
    EXPECT_EQ(TextToInt("99999999999999999999", -7, 7), 7);
    int value = 11;
    // Unlike TextToInt, ReadInt tells a missing number from a 0: it returns false and leaves the
    // target alone.
    EXPECT_FALSE(ReadInt("", 0, 10, &value));
    EXPECT_EQ(value, 11);
    EXPECT_TRUE(ReadInt("+3", 0, 10, &value));
    EXPECT_EQ(value, 3);
}

}  // namespace
