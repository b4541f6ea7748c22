// Database files: the bytes are written as Book.db, Learn.db and Eco.db, and
// every reader and writer of them runs: book probing and listing, ECO and
// learning lookups, flattening, a book build on top of the file and a
// preference load.
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include "board/makemove.h"
#include "board/notation.h"
#include "book/bookbuild.h"
#include "book/bookprobe.h"
#include "book/flatten.h"
#include "book/learning.h"
#include "records/eco.h"
#include "database/databases.h"
#include "tests/fuzz/fuzz_support.h"

// The verifier's child processes report the faults of the library they die
// of; symbolizing those reports would take most of the time. A finding of
// this target replays symbolized with ASAN_OPTIONS=symbolize=1.
extern "C" const char* __asan_default_options() { return "symbolize=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    static bool once = [] {
        FuzzWorkInScratchDirectory();
        // The verifier runs in a child process, which may die of the file:
        // that is the engine's business, not a finding of the fuzzer.
        pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
        const char game[] = "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n";
        FuzzWriteFile("game.pgn", reinterpret_cast<const uint8_t*>(game), sizeof game - 1);
        const char prefs[] = "e4 e5 Nf3!\nd4?\n";
        FuzzWriteFile("prefs.txt", reinterpret_cast<const uint8_t*>(prefs), sizeof prefs - 1);
        return true;
    }();
    (void)once;
    // Handles of this input alone, closed at its end.
    Databases databases;
    for (const char* file : {"Book.db", "Learn.db", "Eco.db"}) FuzzWriteFile(file, data, size);

    Position* p = NewPosition(InitialFen);
    ChooseBookMove(databases, p);
    ShowBookMoves(databases, p);
    for (const char* san : {"e4", "e5"}) MakeMove(p, ParseSAN(san, p));
    char eco[EcoTextSize];
    GameEcoCode(databases.eco, p, eco);
    ShowBookMoves(databases, p);
    FreePosition(p);
    FlattenBook(databases.book, 1);
    BuildBook(databases, "game.pgn", 0);
    LoadPreferences(databases.learn, "prefs.txt");
    return 0;
}
