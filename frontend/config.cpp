#include "frontend/config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "book/polyglot.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "frontend/input.h"
#include "base/output.h"
#include "frontend/state.h"
#include "records/inputfile.h"
#include "search/control.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tablebase/probe.h"

char tbPath[1024] = "TB";
int ttBits = 17, pawnBits = 15, evalBits = 15;

namespace {

constexpr long long TransEntryBytes = 16, PawnEntryBytes = 32, EvalEntryBytes = 8;
constexpr long long MinHashBytes = 65536;

// The largest exponent e >= 1 with entryBytes * 2^e <= room.
int LargestExponent(long long entryBytes, long long room) {
    int e = 1;
    while (e < MaxHashBits && (entryBytes << (e + 1)) <= room) e++;
    return e;
}

// Four fifths to the transposition table, half of the rest to the pawn
// hash, what is left to the evaluation cache; each a power of two.
void SetHashBytes(long long bytes) {
    if (bytes < MinHashBytes) {
        Print(0, "I need at least 64k of hashtables.\n");
        bytes = MinHashBytes;
    }
    ttBits = LargestExponent(TransEntryBytes, bytes * 4 / 5);
    long long rest = bytes - (TransEntryBytes << ttBits);
    pawnBits = LargestExponent(PawnEntryBytes, rest / 2);
    rest -= PawnEntryBytes << pawnBits;
    evalBits = LargestExponent(EvalEntryBytes, rest);
}

void ApplySetting(const char* key, const char* value) {
    if (strcmp(key, "ht") == 0)
        SetHashSize(value);
    else if (strcmp(key, "tbpath") == 0)
        snprintf(tbPath, sizeof tbPath, "%s", value);
    else if (strcmp(key, "cpu") == 0)
        numCPUs = TextToInt(value, 0, MaxCPUs);
    else if (strcmp(key, "autosave") == 0)
        autoSave = strcmp(value, "true") == 0;
    else if (strcmp(key, "polyglot") == 0)
        SetPolyglotBook(value);
    else if (strcmp(key, "polyglotchoice") == 0)
        SetPolyglotBestMove(strcmp(value, "best") == 0);
    else if (strcmp(key, "overhead") == 0)
        moveOverhead = TextToInt(value, 0, MaxMoveOverhead);
}

bool ReadSettings(const char* file) {
    FILE* f = OpenInputFile(file);
    if (!f) return false;
    char line[1023];
    while (ReadFileLine(f, line, sizeof line)) {
        if (line[0] == '#') continue;
        char* cursor = line;
        char* key = NextToken("=\t\n\r", &cursor);
        char* value = NextToken("\n\r", &cursor);
        if (key && value) ApplySetting(key, value);
    }
    fclose(f);
    return true;
}

// Whether the whole amount can be had at once. The table allocators end the
// process when memory runs out, so a size that does not fit is found here
// first and shrunk instead.
bool MemoryAvailable(long long bytes) {
    // Kept in a volatile so that the compiler cannot drop the pair of calls
    // and assume success (clang does).
    void* volatile trial = malloc(static_cast<size_t>(bytes));
    bool available = trial != nullptr;
    free(trial);
    return available;
}

}  // namespace

void ReadConfigFile() {
    if (!ReadSettings(".kivrc")) ReadSettings("Kiv.ini");
}

void ReadCommandLine(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "-ht") == 0)
            SetHashSize(argv[++i]);
        else if (strcmp(argv[i], "-cpu") == 0)
            numCPUs = TextToInt(argv[++i], 0, MaxCPUs);
    }
}

void SetHashSize(const char* text) {
    // Up to 2^30 MB, so that the byte count cannot overflow.
    long long number = TextToInt(text, -(1 << 30), 1 << 30);
    // The unit is the last character; blanks after it do not count.
    size_t length = strlen(text);
    while (length && (text[length - 1] == ' ' || text[length - 1] == '\t')) length--;
    bool megabytes = length && text[length - 1] == 'm';
    SetHashBytes(number * (megabytes ? 1048576 : 1024));
}

long long HashTableBytes() {
    return (TransEntryBytes << ttBits) + (PawnEntryBytes << pawnBits) + (EvalEntryBytes << evalBits);
}

int HashMegabytes() { return static_cast<int>(std::max(HashTableBytes() / 1048576, 1LL)); }

void ResizeHash(int megabytes) {
    int bits[3] = {ttBits, pawnBits, evalBits};
    SetHashBytes(static_cast<long long>(megabytes) * 1048576);
    if (bits[0] == ttBits && bits[1] == pawnBits && bits[2] == evalBits) return;
    // The old tables go first, so that old and new never need room at once.
    ReleaseTransTable();
    ReleasePawnHash();
    ReleaseEvalCache();
    AllocateHashTables();
}

void SetTablebasePath(const char* path) {
    if (strcmp(path, tbPath) == 0) return;
    snprintf(tbPath, sizeof tbPath, "%s", path);
    TbInitialize(tbPath);
}

void AllocateHashTables() {
    while (!MemoryAvailable(HashTableBytes())) {
        long long wanted = HashTableBytes();
        SetHashBytes(std::max(wanted / 2, MinHashBytes));
        if (HashTableBytes() >= wanted) {
            Print(0, "Cannot allocate hashtables.\n");
            exit(1);
        }
        Print(0, "Cannot allocate %lld k of hashtables, trying %lld k.\n", wanted / 1024,
              HashTableBytes() / 1024);
    }
    static bool releaseAtExit = false;
    if (!releaseAtExit) {
        atexit([] {
            ReleaseTransTable();
            ReleasePawnHash();
            ReleaseEvalCache();
        });
        releaseAtExit = true;
    }
    // The sizes shown are those in use: a table that did not fit is smaller.
    ttBits = AllocateTransTable(ttBits);
    pawnBits = AllocatePawnHash(pawnBits);
    evalBits = AllocateEvalCache(evalBits);
    Print(0, "Hashtable sizes: %lld k, %lld k, %lld k\n", (TransEntryBytes << ttBits) / 1024,
          (PawnEntryBytes << pawnBits) / 1024, (EvalEntryBytes << evalBits) / 1024);
}
