// Handlers that steer the engine's searches and its clock.
#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "frontend/handlers.h"
#include "frontend/searchinput.h"
#include "frontend/options.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "frontend/xboard.h"
#include "strength/strength.h"

namespace {

// Limits of what the time commands accept, so that no clock arithmetic
// can overflow.
constexpr int MaxSeconds = 1000000;
// 1000000 / 60 is 16666 whole minutes, or 999960 seconds, so a limit in minutes never exceeds the
// one in seconds.
constexpr int MaxMinutes = MaxSeconds / 60;
constexpr int MaxMoves = 1000000;

int Clamp(long long value, int low, int high) {
    return static_cast<int>(value < low ? low : value > high ? high : value);
}

// Whole milliseconds of a number of seconds that may have a fraction, as
// xboard sends an increment ("0.1"); 0 when the text is no number.
long long SecondsText(const char* text) {
    char* end;
    double seconds = strtod(text, &end);
    // strtod also accepts "nan", which std::clamp would let through and llround cannot convert. An
    // "inf" needs no test, as the clamp below cuts it to the limit.
    if (end == text || std::isnan(seconds)) return 0;
    // Clamped before the multiplication, so the result stays within a thousand million
    // milliseconds either way; "0.1" gives 100.
    return std::llround(std::clamp(seconds, -double(MaxSeconds), double(MaxSeconds)) * 1000);
}

// The moves of a control: "sd" means all, else a number; -1 when unreadable.
int ReadControlMoves(const char* text) {
    if (strcmp(text, "sd") == 0) return 0;
    int moves = -1;
    ReadInt(text, -MaxMoves, MaxMoves, &moves);
    return moves;
}

// xboard's "level MPS BASE INC"; BASE is minutes or minutes:seconds, INC
// seconds. A line without a base time names no time control and is
// ignored; a missing increment is 0.
void XboardLevel(GameClock& clock, char* w1, char* w2, char* w3) {
    if (!w1 || !w2) return;
    // "5:30" comes to 60 * 5 + 30 = 330 seconds. Minutes and seconds are bounded separately, so
    // their sum can pass MaxSeconds and is clamped again below.
    long long base = 60LL * TextToInt(w2, 0, MaxMinutes);
    if (const char* colon = strchr(w2, ':')) base += TextToInt(colon + 1, 0, MaxSeconds);
    long long inc = w3 ? std::max(SecondsText(w3), 0LL) : 0;
    clock.SetLevel(TextToInt(w1, 0, MaxMoves), 1000LL * Clamp(base, 0, MaxSeconds), inc);
}

// The console form "M/T[+I] [M2/T2]"; a malformed one changes nothing.
void ConsoleLevel(GameClock& clock, char* w1, char* w2) {
    char* cursor = w1;
    char* m = NextToken("/+ \t\n\r", &cursor);
    if (!m) return;
    // From here on -1 stands for a fixed time per move and 0 for all the moves of the game.
    int moves = strcmp(m, "fixed") == 0 ? -1 : strcmp(m, "sd") == 0 ? 0 : TextToInt(m, -MaxMoves, MaxMoves);
    // '+' is no separator this time, so the increment stays attached: "40/5+3" leaves "5+3" in t.
    char* t = NextToken("/ \t\n\r", &cursor);
    if (!t) return;
    bool fixed = moves == -1;
    int time = TextToInt(t, -MaxSeconds, MaxSeconds);
    // A fixed time is in seconds, any other in minutes, hence the tighter bound.
    if (!fixed) time = Clamp(time, -MaxMinutes, MaxMinutes);
    // The search starts after the first character, so that a sign leading the time is not taken
    // for the start of an increment.
    const char* plus = strchr(t + 1, '+');
    int inc = plus ? TextToInt(plus + 1, -MaxSeconds, MaxSeconds) : 0;

    int moves2 = -1, minutes2 = -1;
    if (w2) {
        char* cursor2 = w2;
        if (char* m2 = NextToken(" /\n\t\r", &cursor2)) {
            moves2 = ReadControlMoves(m2);
            if (char* t2 = NextToken(" /\n\t\r", &cursor2)) ReadInt(t2, -MaxMinutes, MaxMinutes, &minutes2);
        }
    }

    Print(0, "Timecontrol is ");
    if (fixed) {
        Print(0, "%d seconds/move fixed time\n", time);
        clock.SetFixedTime(1000LL * time);
    } else {
        if (moves == 0)
            Print(0, "all ");
        else
            Print(0, "%d ", moves);
        if (inc)
            Print(0, "moves in %d mins + %d secs Increment\n", time, inc);
        else
            Print(0, "moves in %d mins\n", time);
        clock.SetLevel(moves, 60000LL * time, 1000LL * inc);
    }
    // Called without a second part too, then with -1 moves and -60000 ms; secondControlPending
    // tells afterwards whether there is a control to report.
    clock.SetSecondControl(moves2, 60000LL * minutes2);
    if (clock.secondControlPending) {
        Print(0, "Second Timecontrol is ");
        if (clock.secondMoves == 0)
            Print(0, "all ");
        else
            Print(0, "%d ", clock.secondMoves);
        Print(0, "moves in %d mins\n", minutes2);
    }
}

// A clock in hundredths of a second, kept whole, in milliseconds.
long long ClockText(const char* text) { return 10LL * TextToInt(text, -100 * MaxSeconds, 100 * MaxSeconds); }

}  // namespace

// Only sets the state: the main loop then has the engine play for whichever side is to move.
void HandleGo(Engine& engine, char*) {
    engine.forceMode = false;
    engine.state = StateEngineMove;
}

void HandleMoveNow(Engine& engine, char*) { engine.stopSearch = true; }

// While forceMode is set, InputStep enters moves without making them the engine's cue to reply.
void HandleForce(Engine& engine, char*) {
    engine.forceMode = true;
    engine.stopSearch = true;
}

// With easyMode set, the main loop returns to input after the engine's move instead of pondering.
void HandleEasy(Engine& engine, char*) { engine.easyMode = true; }
void HandleHard(Engine& engine, char*) { engine.easyMode = false; }
void HandlePost(Engine& engine, char*) { engine.post = true; }
void HandleNopost(Engine& engine, char*) { engine.post = false; }
void HandleAnalyze(Engine& engine, char*) { engine.state = StateAnalyze; }
void HandleExit(Engine& engine, char*) { engine.state = StateInput; }

// XboardLevel copes with missing words itself, but ConsoleLevel needs the first one, so a bare
// "level" on the console does nothing.
void HandleLevel(Engine& engine, char* argument) {
    char* cursor = argument;
    char* w1 = NextToken(" \t", &cursor);
    char* w2 = NextToken(" \t", &cursor);
    char* w3 = NextToken(" \t", &cursor);
    if (engine.xboardMode)
        XboardLevel(engine.clock, w1, w2, w3);
    else if (w1)
        ConsoleLevel(engine.clock, w1, w2);
}

void HandleTime(Engine& engine, char* argument) {
    if (argument) engine.clock.SetEngineClock(ClockText(argument));
}

void HandleOtim(Engine& engine, char* argument) {
    if (argument) engine.clock.SetOpponentClock(ClockText(argument));
}

void HandleSt(Engine& engine, char* argument) {
    if (argument) engine.clock.SetFixedTime(std::max(SecondsText(argument), 0LL));
}

void HandleXboard(Engine& engine, char*) {
    EnterXboardMode(engine);
    // Without this, an interrupt signal sent while an interface is in charge would end the process
    // by default.
    signal(SIGINT, SIG_IGN);
}

void HandleStrength(Engine& engine, char* argument) {
    char* cursor = argument;
    const char* elo = NextToken(" \t", &cursor);
    const char* seed = NextToken(" \t", &cursor);
    if (elo && strcmp(elo, "off") == 0 && !seed) {
        engine.strength.limited = false;
    } else if (elo) {
        int value;
        // The order matters: the text must be a number before ApplyOption sees it, and the seed is
        // tried only after the rating. A rating outside the range is clamped, not refused. Both
        // names must match rows of engineOptions exactly, as the result of FindOption is
        // dereferenced untested.
        if (!ReadInt(elo, INT_MIN, INT_MAX, &value) || ApplyOption(engine, *FindOption("UCI_Elo", false), elo) ||
            (seed && ApplyOption(engine, *FindOption("Strength Seed", false), seed))) {
            Print(0, "Usage: strength [off | ELO [SEED]] (ELO from %d to %d)\n", MinElo, MaxElo);
            return;
        }
        // Reached only when every value given was accepted, so a usage error never switches the
        // limit on.
        engine.strength.limited = true;
    }
    if (!engine.strength.limited)
        Print(0, "Strength: full\n");
    else if (engine.strength.seed)
        Print(0, "Strength: %d Elo, seed %u\n", engine.strength.elo, engine.strength.seed);
    else
        Print(0, "Strength: %d Elo\n", engine.strength.elo);
}
