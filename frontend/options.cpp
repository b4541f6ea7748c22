/*
 * Binds each named engine setting to the code that reads and changes it. ApplyOptionText splits
 * NAME=VALUE, finds the row through FindOption and hands the value to ApplyOption, which parses it
 * by the row's kind and calls the row's set function. The setters therefore receive numbers
 * already within range and check nothing themselves; they all return nullptr, so every refusal
 * comes from the lookup or the parsing. Most of them store a field that the row's getter reads
 * back, while a few call out to do their work at once.
 */
#include "frontend/options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/output.h"
#include "book/polyglot.h"
#include "frontend/config.h"
#include "frontend/engine.h"
#include "search/request.h"
#include "strength/strength.h"
#include "tablebase/syzygy.h"

namespace {

const char* SetHash(Engine& engine, int megabytes, const char*) {
    ResizeHash(engine, megabytes);
    return nullptr;
}

// Only stores the number asked for; the cap in engine.searcher.threadLimit, set at start-up, is
// separate and stays as it is.
const char* SetThreads(Engine& engine, int threads, const char*) {
    engine.threads = threads;
    return nullptr;
}

const char* SetBook(Engine& engine, int on, const char*) {
    engine.bookEnabled = on;
    return nullptr;
}

// The main loop tests autoSave on each pass before it calls AutoSaveGame, so a change counts from
// its next pass.
const char* SetLearning(Engine& engine, int on, const char*) {
    engine.autoSave = on;
    return nullptr;
}

// Interfaces offer pondering only to an engine that lists this option. Kiv
// ponders when an interface tells it to (go ponder) and budgets its time
// alike either way, so the value is only kept.
const char* SetPonder(Engine& engine, int on, const char*) {
    engine.ponderOption = on;
    return nullptr;
}

// Takes effect with the next position command.
const char* SetChess960(Engine& engine, int on, const char*) {
    engine.uciChess960 = on;
    return nullptr;
}

const char* ClearHash(Engine& engine, int, const char*) {
    engine.searcher.transTable.Clear();
    return nullptr;
}

const char* SetMoveOverhead(Engine& engine, int milliseconds, const char*) {
    engine.clock.moveOverhead = milliseconds;
    return nullptr;
}

const char* SetLines(Engine& engine, int lines, const char*) {
    engine.lines = lines;
    return nullptr;
}

// A refused book is reported by the book itself and leaves none in use.
const char* SetPolyglotFile(Engine& engine, int, const char* file) {
    engine.polyglot.Open(file);
    return nullptr;
}

const char* SetBestBookMove(Engine& engine, int best, const char*) {
    engine.polyglot.bestMove = best;
    return nullptr;
}

const char* SetTablebases(Engine& engine, int, const char* path) {
    SetTablebasePath(engine, path);
    return nullptr;
}

const char* SetLimitStrength(Engine& engine, int on, const char*) {
    engine.strength.limited = on;
    return nullptr;
}

// Stores the rating without turning the limit on: that is the separate flag strength.limited,
// which UCI_LimitStrength and the strength command set.
const char* SetElo(Engine& engine, int elo, const char*) {
    engine.strength.elo = elo;
    return nullptr;
}

// The row's range, 0 to INT_MAX, means the casts here and in the getter lose nothing. A seed of 0
// is reported by the strength command as no seed.
const char* SetStrengthSeed(Engine& engine, int seed, const char*) {
    engine.strength.seed = static_cast<uint32_t>(seed);
    return nullptr;
}

const char* SetSyzygy(Engine& engine, int, const char* path) {
    SetSyzygyPath(engine, path);
    return nullptr;
}

const char* SetSyzygyProbeDepth(Engine& engine, int plies, const char*) {
    engine.syzygy.probeDepth = plies;
    return nullptr;
}

const char* SetSyzygyRule50(Engine& engine, int on, const char*) {
    engine.syzygy.rule50 = on;
    return nullptr;
}

const char* SetSyzygyProbeLimit(Engine& engine, int men, const char*) {
    engine.syzygy.probeLimit = men;
    return nullptr;
}

// A whole integer (blanks around it allowed) within [low, high].
const char* ReadNumber(const char* text, int low, int high, int* value) {
    if (!text) return "a number is needed";
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    long long n = strtoll(text, &end, 10);
    // Nothing was consumed, as with "abc" or the empty value of "Hash=".
    if (end == text) return "not a number";
    while (*end == ' ' || *end == '\t') end++;
    // "12 " has reached the end by now and passes; "12x" stops at the x and is refused.
    if (*end) return "not a number";
    // The comparison is made in long long, before the narrowing below, so a number too big for int
    // is refused instead of wrapping into the range.
    if (errno == ERANGE || n < low || n > high) return "value out of range";
    *value = static_cast<int>(n);
    return nullptr;
}

}  // namespace

// The kind decides which getter a row must have: number for spins and checks, text for files and
// paths, none for a button. Callers pick the getter by kind without testing it for nullptr. The
// bounds are enforced for spins alone, and only UCI_Elo asks for clamping.
const EngineOption engineOptions[] = {
    {"Hash", OptionSpin, OfferUci, 1, MaxHashMegabytes, HashMegabytes, nullptr, SetHash},
    {"Threads", OptionSpin, OfferUci, 1, MaxCPUs, [](const Engine& e) { return std::max(e.threads, 1); }, nullptr,
     SetThreads},
    {"OwnBook", OptionCheck, OfferXboard | OfferUci, 0, 1, [](const Engine& e) { return int(e.bookEnabled); }, nullptr,
     SetBook},
    {"Book Learning", OptionCheck, OfferXboard | OfferUci, 0, 1, [](const Engine& e) { return int(e.autoSave); },
     nullptr, SetLearning},
    {"BookFile", OptionFile, OfferXboard | OfferUci, 0, 0, nullptr, [](const Engine& e) { return e.polyglot.File(); },
     SetPolyglotFile},
    {"Best Book Move", OptionCheck, OfferXboard | OfferUci, 0, 1,
     [](const Engine& e) { return int(e.polyglot.bestMove); }, nullptr, SetBestBookMove},
    {"GaviotaTbPath", OptionPath, OfferXboard | OfferUci, 0, 0, nullptr,
     [](const Engine& e) { return static_cast<const char*>(e.tbPath); }, SetTablebases},
    {"SyzygyPath", OptionPath, OfferXboard | OfferUci, 0, 0, nullptr,
     [](const Engine& e) { return e.syzygyPath.c_str(); }, SetSyzygy},
    {"SyzygyProbeDepth", OptionSpin, OfferXboard | OfferUci, 1, MaxSyzygyProbeDepth,
     [](const Engine& e) { return e.syzygy.probeDepth; }, nullptr, SetSyzygyProbeDepth},
    {"Syzygy50MoveRule", OptionCheck, OfferXboard | OfferUci, 0, 1,
     [](const Engine& e) { return int(e.syzygy.rule50); }, nullptr, SetSyzygyRule50},
    {"SyzygyProbeLimit", OptionSpin, OfferXboard | OfferUci, 0, SyzygyMaxTableMen,
     [](const Engine& e) { return e.syzygy.probeLimit; }, nullptr, SetSyzygyProbeLimit},
    {"Move Overhead", OptionSpin, OfferXboard | OfferUci, 0, MaxMoveOverhead,
     [](const Engine& e) { return e.clock.moveOverhead; }, nullptr, SetMoveOverhead},
    {"Ponder", OptionCheck, OfferUci, 0, 1, [](const Engine& e) { return int(e.ponderOption); }, nullptr, SetPonder},
    {"Clear Hash", OptionButton, OfferXboard | OfferUci, 0, 0, nullptr, nullptr, ClearHash},
    {"MultiPV", OptionSpin, OfferXboard | OfferUci, 1, MaxSearchLines, [](const Engine& e) { return e.lines; }, nullptr,
     SetLines},
    // xboard has its own way to Chess960: the variant command.
    {"UCI_Chess960", OptionCheck, OfferUci, 0, 1, [](const Engine& e) { return int(e.uciChess960); }, nullptr,
     SetChess960},
    {"UCI_LimitStrength", OptionCheck, OfferXboard | OfferUci, 0, 1,
     [](const Engine& e) { return int(e.strength.limited); }, nullptr, SetLimitStrength},
    {"UCI_Elo", OptionSpin, OfferXboard | OfferUci, MinElo, MaxElo, [](const Engine& e) { return e.strength.elo; },
     nullptr, SetElo, true},
    {"Strength Seed", OptionSpin, OfferXboard | OfferUci, 0, INT_MAX,
     [](const Engine& e) { return int(e.strength.seed); }, nullptr, SetStrengthSeed},
    {nullptr, OptionButton, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Returns a pointer into the static table, so there is nothing to free. The first match wins: two
// names differing only in case would hide one another when ignoreCase is set.
const EngineOption* FindOption(const char* name, bool ignoreCase) {
    for (const EngineOption* o = engineOptions; o->name; o++)
        if ((ignoreCase ? strcasecmp(o->name, name) : strcmp(o->name, name)) == 0) return o;
    return nullptr;
}

// Splits at the first '=', so a value may hold another: "BookFile=a=b.bin" gives the name BookFile
// and the file a=b.bin. Blanks before the '=' are trimmed from the name, while those after it stay
// part of the value.
const char* ApplyOptionText(Engine& engine, const char* text) {
    const char* equals = strchr(text, '=');
    std::string name(text, equals ? equals - text : strlen(text));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    const EngineOption* o = FindOption(name.c_str(), false);
    if (!o) return "unknown option";
    // "SyzygyPath=" passes this test, as its value is empty but present; "SyzygyPath" alone does
    // not.
    if (!equals && o->kind != OptionButton) return "no value";
    return ApplyOption(engine, *o, equals ? equals + 1 : nullptr);
}

// Each case parses first and calls set last, so a refused value returns before the engine is
// touched.
const char* ApplyOption(Engine& engine, const EngineOption& option, const char* value) {
    int number = 0;
    switch (option.kind) {
        case OptionSpin:
            if (option.clamps) {
                // The full int range is read here so that the row's own bounds can clamp instead
                // of refuse. A number beyond int, such as 3000000000, is still an error.
                if (const char* error = ReadNumber(value, INT_MIN, INT_MAX, &number)) return error;
                if (number < option.low || number > option.high) {
                    int taken = std::clamp(number, option.low, option.high);
                    Print(0, "%s %d is out of range (%d to %d); using %d.\n", option.name, number, option.low,
                          option.high, taken);
                    number = taken;
                }
            } else if (const char* error = ReadNumber(value, option.low, option.high, &number)) {
                return error;
            }
            return option.set(engine, number, nullptr);
        case OptionCheck:
            // number is already 0, so "0" and "false" pass both tests and reach set with it. The
            // words match in any case, but blanks are not skipped: "true " is refused, as is a
            // missing value.
            if (value && (strcmp(value, "1") == 0 || strcasecmp(value, "true") == 0))
                number = 1;
            else if (!value || (strcmp(value, "0") != 0 && strcasecmp(value, "false") != 0))
                return "not 0 or 1";
            return option.set(engine, number, nullptr);
        case OptionString:
        case OptionFile:
        case OptionPath:
            // Setters of text rows are given an empty string in place of nullptr, so they need no
            // test for it.
            return option.set(engine, 0, value ? value : "");
        case OptionButton:
            return option.set(engine, 0, nullptr);
    }
    return nullptr;
}
