// The book-preference file of the prefs command: Learn.db is written from
// it and the marks of the first positions are looked up.
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/learning.h"
#include "database/databases.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    // Each input starts from no learning at all.
    Databases databases;
    remove("Learn.db");
    FuzzWriteFile("prefs.txt", data, size);
    LoadPreferences(databases.learn, "prefs.txt");
    Position* p = NewPosition(InitialFen);
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    for (int i = 0; i < count; i++) {
        MakeMove(p, moves[i]);
        LearnRecord record;
        LearnLookup(databases.learn, p->HashKey, &record);
        UnmakeMove(p, moves[i]);
    }
    FreePosition(p);
    return 0;
}
