// Handlers for game records, the opening book, test suites and annotation.
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "book/bookbuild.h"
#include "book/flatten.h"
#include "book/learning.h"
#include "book/polyglot.h"
#include "frontend/handlers.h"
#include "frontend/searchinput.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "records/eco.h"
#include "records/epdtest.h"
#include "records/pgnread.h"
#include "records/pgnwrite.h"

void HandleLoad(Engine& engine, char* argument) {
    if (!argument) {
        Print(0, "Usage: load <filename>\n");
        return;
    }
    // The game in progress stays when the file gives none.
    Position* p = NewPosition(InitialFen);
    // The new position belongs to this handler until ReplaceGame is given it, so a failed load
    // must free it here; engine.game has not been touched by then.
    if (!LoadGame(p, argument)) {
        FreePosition(p);
        return;
    }
    engine.ReplaceGame(p);
    // Reset only once the new game is in place, so that a failed load keeps the old value along
    // with the old game.
    engine.bookMisses = BookMisses::FromStart();
}

void HandleSave(Engine& engine, char* argument) {
    if (!argument) {
        Print(0, "Usage: save <filename>\n");
        return;
    }
    SaveGame(engine.databases.eco, engine.game, argument, engine.Players());
}

void HandleShowEco(Engine& engine, char*) {
    // Starts empty, so the line below prints sensibly even when no code is written into it.
    char text[EcoTextSize] = "";
    GameEcoCode(engine.databases.eco, engine.game, text);
    Print(0, "Eco code is %s\n", text);
}

void HandleBuildEco(Engine& engine, char* argument) { BuildEcoDatabase(engine.databases.eco, argument); }

void HandleBook(Engine& engine, char*) { ShowOpeningMoves(engine.polyglot, engine.databases, engine.game); }

void HandleBookup(Engine& engine, char* argument) { BuildBook(engine.databases, argument, 0); }

void HandlePrefs(Engine& engine, char* argument) { LoadPreferences(engine.databases.learn, argument); }

void HandleFlatten(Engine& engine, char* argument) {
    if (!argument) {
        Print(0, "Usage: flatten <count>\n");
        return;
    }
    long threshold = strtol(argument, nullptr, 10);
    // strtol gives 0 for text without digits; that and negative numbers become 1. "250" stays 250,
    // and anything above 0x7FFFFFFF is cut to it before the conversion to unsigned.
    unsigned bounded = threshold < 1 ? 1u : threshold > 0x7FFFFFFF ? 0x7FFFFFFFu : unsigned(threshold);
    FlattenBook(engine.databases.book, bounded);
}

// Test suites and annotation come with the EPD work.
void HandleTest(Engine& engine, char* argument) { RunTestSuite(argument, engine.NewSearchRequest(ModeNormal)); }

// The words are taken in order through one shared cursor, so the calls to NextToken must not be
// rearranged.
void HandleAnno(Engine& engine, char* argument) {
    char* cursor = argument;
    char* file = NextToken(" \n\r", &cursor);
    if (!file) {
        Print(0, "Usage: anno <file> [w|b|wb]\n");
        return;
    }
    char* side = NextToken(" \n\r", &cursor);
    // Only an exact "w" or "b" picks one side; "wb", any other word or none at all gives 2.
    int sides = side && strcmp(side, "w") == 0 ? White : side && strcmp(side, "b") == 0 ? Black : 2;
    AnnotateGames(file, sides, NextToken(" \n\r", &cursor), engine.NewSearchRequest(ModeNormal));
}
