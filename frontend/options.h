// The engine options an interface can set: one table from which the xboard
// front end writes its feature option="..." lines and applies "option
// NAME=VALUE", and the UCI front end its "option name ..." lines and
// "setoption". A new setting is one more row in engineOptions (options.cpp).
//
//   for (const EngineOption* o = engineOptions; o->name; o++)
//       if (o->offers & OfferUci) ... o->kind, o->number(engine), o->text(engine), o->low, o->high
//   if (const EngineOption* o = FindOption(name, false))
//       if (const char* error = ApplyOption(engine, *o, value)) ... report the error
#pragma once

struct Engine;

// A file is a string to UCI and a file chooser to xboard; a path, a directory chooser.
enum OptionKind { OptionSpin, OptionCheck, OptionString, OptionFile, OptionPath, OptionButton };

// Which protocols show a row: xboard sets the hash size, the threads and
// pondering with commands of its own (memory, cores, hard/easy), so those
// rows are UCI's alone.
constexpr unsigned OfferXboard = 1, OfferUci = 2;

struct EngineOption {
    const char* name;
    OptionKind kind;
    unsigned offers;
    int low, high;  // the range of a spin
    // The engine's current value: number for spin and check (0 or 1), text
    // for string and path.
    int (*number)(const Engine& engine);
    const char* (*text)(const Engine& engine);
    // Applies a value already checked against kind and range (a button's is
    // ignored) to the engine; an error text, or nullptr when it took effect.
    const char* (*set)(Engine& engine, int number, const char* text);
    // A spin value beyond the range is taken as the nearest end, and said
    // so, instead of being refused.
    bool clamps = false;
};

// Ends with a row whose name is nullptr.
extern const EngineOption engineOptions[];

// The row of that name, or nullptr; UCI names match without regard to case.
const EngineOption* FindOption(const char* name, bool ignoreCase);
// Applies a value given as text: a number for a spin, 0/1 or false/true for
// a check, any text (blanks kept) for a string or path, nothing for a
// button. An error text when the value is refused (nothing changed), else
// nullptr; a clamped spin prints the value it takes.
const char* ApplyOption(Engine& engine, const EngineOption& option, const char* value);
// Applies "NAME=VALUE" (a button: its name alone), as xboard's option
// command and the console's write it; an error text when the name is
// unknown, the value missing or refused, else nullptr.
const char* ApplyOptionText(Engine& engine, const char* text);
