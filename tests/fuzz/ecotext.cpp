// The ECO source text: Eco.db is built from it and its first positions
// are looked up.
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "records/eco.h"
#include "database/databases.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    FuzzWriteFile("eco.txt", data, size);
    Databases databases;
    BuildEcoDatabase(databases.eco, "eco.txt");
    Position* p = NewPosition(InitialFen);
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    for (int i = 0; i < count; i++) {
        MakeMove(p, moves[i]);
        EcoLookup(databases.eco, p->HashKey);
        UnmakeMove(p, moves[i]);
    }
    FreePosition(p);
    return 0;
}
