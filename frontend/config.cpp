#include "frontend/config.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "base/version.h"
#include "book/polyglot.h"
#include "frontend/options.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "records/inputfile.h"
#include "search/timecontrol.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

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
void SetHashBytes(HashSizes& sizes, long long bytes) {
    if (bytes < MinHashBytes) {
        Print(0, "I need at least 64k of hashtables.\n");
        bytes = MinHashBytes;
    }
    sizes.tt = LargestExponent(TransEntryBytes, bytes * 4 / 5);
    long long rest = bytes - (TransEntryBytes << sizes.tt);
    sizes.pawn = LargestExponent(PawnEntryBytes, rest / 2);
    rest -= PawnEntryBytes << sizes.pawn;
    sizes.eval = LargestExponent(EvalEntryBytes, rest);
}

// The largest total the three tables reach: 2^30 entries each.
constexpr long long MaxHashBytes = (TransEntryBytes + PawnEntryBytes + EvalEntryBytes) << MaxHashBits;

// Whether the rest of a setting's text is blank.
bool BlankRest(const char* text) { return text[strspn(text, " \t")] == '\0'; }

// Reads a size text: a number, then k, m or g (either case) or nothing for
// kilobytes, then blanks at most. Sizes beyond what any table can hold are
// cut to a petabyte, so that the arithmetic stays in range.
bool ReadHashBytes(const char* text, long long* bytes) {
    char* end;
    errno = 0;
    long long number = strtoll(text, &end, 10);
    if (end == text || number < 0) return false;
    long long unit = 1024;
    if (*end == 'k' || *end == 'K') end++;
    else if (*end == 'm' || *end == 'M') unit = 1LL << 20, end++;
    else if (*end == 'g' || *end == 'G') unit = 1LL << 30, end++;
    if (!BlankRest(end)) return false;
    long long limit = (1LL << 50) / unit;
    *bytes = (errno == ERANGE || number > limit ? limit : number) * unit;
    return true;
}

void SetCpuCount(Engine& engine, const char* text) {
    char* end;
    long long count = strtoll(text, &end, 10);
    if (end == text || count < 0 || !BlankRest(end)) {
        Print(0, "Can't read the CPU count %s (a number up to %d); keeping %d.\n", text, MaxCPUs,
              engine.threads);
        return;
    }
    if (count > MaxCPUs) {
        Print(0, "At most %d CPUs; using %d.\n", MaxCPUs, MaxCPUs);
        count = MaxCPUs;
    }
    engine.threads = static_cast<int>(count);
}

// A setting that an option row also sets, read as the row reads it.
void ApplyOptionSetting(Engine& engine, const char* option, const char* key, const char* value) {
    if (const char* error = ApplyOption(engine, *FindOption(option, false), value))
        Print(0, "Can't take the setting %s=%s (%s); keeping it as it was.\n", key, value, error);
}

void ApplySetting(Engine& engine, const char* key, const char* value) {
    if (strcmp(key, "ht") == 0)
        SetHashSize(engine, value);
    else if (strcmp(key, "tbpath") == 0)
        snprintf(engine.tbPath, sizeof engine.tbPath, "%s", value);
    else if (strcmp(key, "cpu") == 0)
        SetCpuCount(engine, value);
    else if (strcmp(key, "autosave") == 0)
        engine.autoSave = strcmp(value, "true") == 0;
    else if (strcmp(key, "polyglot") == 0)
        engine.polyglot.Open(value);
    else if (strcmp(key, "polyglotchoice") == 0)
        engine.polyglot.bestMove = strcmp(value, "best") == 0;
    else if (strcmp(key, "overhead") == 0)
        engine.clock.moveOverhead = TextToInt(value, 0, MaxMoveOverhead);
    else if (strcmp(key, "limitstrength") == 0)
        ApplyOptionSetting(engine, "UCI_LimitStrength", key, value);
    else if (strcmp(key, "elo") == 0)
        ApplyOptionSetting(engine, "UCI_Elo", key, value);
    else if (strcmp(key, "strengthseed") == 0)
        ApplyOptionSetting(engine, "Strength Seed", key, value);
    else if (strcmp(key, "syzygypath") == 0)
        engine.syzygyPath = value;
    else if (strcmp(key, "syzygyprobedepth") == 0)
        ApplyOptionSetting(engine, "SyzygyProbeDepth", key, value);
    else if (strcmp(key, "syzygy50moverule") == 0)
        ApplyOptionSetting(engine, "Syzygy50MoveRule", key, value);
    else if (strcmp(key, "syzygyprobelimit") == 0)
        ApplyOptionSetting(engine, "SyzygyProbeLimit", key, value);
}

bool ReadSettings(Engine& engine, const char* file) {
    FILE* f = OpenInputFile(file);
    if (!f) return false;
    char line[1023];
    while (ReadFileLine(f, line, sizeof line)) {
        if (line[0] == '#') continue;
        char* cursor = line;
        char* key = NextToken("=\t\n\r", &cursor);
        char* value = NextToken("\n\r", &cursor);
        if (key && value) ApplySetting(engine, key, value);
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

void ReadConfigFile(Engine& engine) {
    if (!ReadSettings(engine, ".kivrc")) ReadSettings(engine, "Kiv.ini");
}

void AnswerInfoOptions(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--version") == 0) {
            Print(0, "%s\n", EngineName);
            exit(0);
        }
        if (strcmp(argv[i], "--help") != 0) continue;
        Print(0,
              "Usage: kiv [-ht SIZE] [-cpu N] [-syzygypath DIRS]\n"
              "       kiv bench\n"
              "Kiv, a chess engine for the console and for xboard and UCI interfaces.\n\n"
              "  -ht SIZE    memory for the hash tables: 64m, 1g, 1024k or 1024 (kilobytes);\n"
              "              at least 64k, %lld k by default\n"
              "  -cpu N      processors to search with (0 or 1: one; at most %d)\n"
              "  -syzygypath DIRS\n"
              "              directories of Syzygy endgame tables, separated by :\n"
              "  bench       search the bench positions; the last line reads N nodes M nps\n"
              "  --help      show this text and end\n"
              "  --version   show the version and end\n\n"
              "Kiv works in the directory it is started in: it reads its settings from\n"
              ".kivrc there, else Kiv.ini (keys such as ht, cpu, tbpath, syzygypath and\n"
              "autosave; the options win over them), and keeps its log, databases and\n"
              "saved games there. See kiv(6) for the commands.\n",
              HashTableBytes(HashSizes{}) / 1024, MaxCPUs);
        exit(0);
    }
}

void ReadCommandLine(Engine& engine, int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "-ht") == 0)
            SetHashSize(engine, argv[++i]);
        else if (strcmp(argv[i], "-cpu") == 0)
            SetCpuCount(engine, argv[++i]);
        else if (strcmp(argv[i], "-syzygypath") == 0)
            engine.syzygyPath = argv[++i];
    }
}

void SetHashSize(Engine& engine, const char* text) {
    long long bytes = 0;
    if (!ReadHashBytes(text, &bytes)) {
        Print(0, "Can't read the hash size %s (a number with k, m or g); keeping %lld k.\n", text,
              HashTableBytes(engine.hash) / 1024);
        return;
    }
    SetHashBytes(engine.hash, bytes);
    if (bytes > MaxHashBytes)
        Print(0, "The hash tables hold at most 2^%d entries each; using %lld k.\n", MaxHashBits,
              HashTableBytes(engine.hash) / 1024);
}

long long HashTableBytes(const HashSizes& sizes) {
    return (TransEntryBytes << sizes.tt) + (PawnEntryBytes << sizes.pawn) + (EvalEntryBytes << sizes.eval);
}

int HashMegabytes(const Engine& engine) {
    return static_cast<int>(std::max(HashTableBytes(engine.hash) / 1048576, 1LL));
}

void ResizeHash(Engine& engine, int megabytes) {
    const HashSizes before = engine.hash;
    SetHashBytes(engine.hash, static_cast<long long>(megabytes) * 1048576);
    const HashSizes& after = engine.hash;
    if (before.tt == after.tt && before.pawn == after.pawn && before.eval == after.eval) return;
    // The old tables go first, so that old and new never need room at once.
    engine.searcher.transTable.Release();
    engine.searcher.evalCaches.Release();
    AllocateHashTables(engine);
}

void SetTablebasePath(Engine& engine, const char* path) {
    if (strcmp(path, engine.tbPath) == 0) return;
    snprintf(engine.tbPath, sizeof engine.tbPath, "%s", path);
    TbInitialize(engine.tbPath);
}

void SetSyzygyPath(Engine& engine, const char* path) {
    engine.syzygyPath = path;
    LoadSyzygy(engine.syzygyPath);
}

void AllocateHashTables(Engine& engine) {
    HashSizes& sizes = engine.hash;
    while (!MemoryAvailable(HashTableBytes(sizes))) {
        long long wanted = HashTableBytes(sizes);
        SetHashBytes(sizes, std::max(wanted / 2, MinHashBytes));
        if (HashTableBytes(sizes) >= wanted) {
            Print(0, "Cannot allocate hashtables.\n");
            exit(1);
        }
        Print(0, "Cannot allocate %lld k of hashtables, trying %lld k.\n", wanted / 1024,
              HashTableBytes(sizes) / 1024);
    }
    // The sizes shown are those in use: a table that did not fit is smaller.
    Searcher& searcher = engine.searcher;
    sizes.tt = searcher.transTable.Allocate(sizes.tt);
    sizes.pawn = searcher.evalCaches.AllocatePawnHash(sizes.pawn);
    sizes.eval = searcher.evalCaches.AllocateEvalCache(sizes.eval);
    Print(0, "Hashtable sizes: %lld k, %lld k, %lld k\n", (TransEntryBytes << sizes.tt) / 1024,
          (PawnEntryBytes << sizes.pawn) / 1024, (EvalEntryBytes << sizes.eval) / 1024);
}
