#include "frontend/config.h"

#include "eval/pawns.h"
#include "eval/score.h"
#include "frontend/output.h"
#include "search/transposition.h"

char tbPath[1024] = "TB";
int ttBits = 17, pawnBits = 15, evalBits = 15;

// The configuration readers come with the search work.
void ReadConfigFile() {}
void ReadCommandLine(int, char**) {}
void SetHashSize(const char*) {}

void AllocateHashTables() {
    AllocateTransTable(ttBits);
    AllocatePawnHash(pawnBits);
    AllocateEvalCache(evalBits);
    Print(0, "Hashtable sizes: %d k, %d k, %d k\n", (16 << ttBits) / 1024, (32 << pawnBits) / 1024,
          (8 << evalBits) / 1024);
}
