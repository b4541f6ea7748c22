#include "search/transposition.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "base/output.h"
#include "search/scores.h"

int tableAge = 0;

namespace {

struct TransEntry {
    uint32_t check;
    uint32_t move;
    int32_t score;
    uint16_t flags;
    int16_t depth;
};
static_assert(sizeof(TransEntry) == 16);

constexpr unsigned AgeMask = 0x3F;
constexpr unsigned BusyOne = 0x40;
constexpr unsigned BusyMask = 0xFC0;
constexpr unsigned ThreatFlag = 0x1000;
constexpr unsigned ExactFlag = 0x2000;
constexpr unsigned LowerFlag = 0x4000;
constexpr unsigned UpperFlag = 0x8000;

// Until the first allocation a table of two slots, so that a search works
// (badly) from the start.
TransEntry initialTable[2];
TransEntry* table = initialTable;
uint32_t indexMask = 1;
int entryCount = 2;

// The table is cut into regions of consecutive slots, each with a lock of
// its own, so that threads probing different regions never wait for each
// other. A bucket never leaves its region: the last slot of a region pairs
// with the region's first, so one access takes exactly one lock.
constexpr int MaxLockBits = 10;
struct alignas(64) RegionLock {
    std::mutex mutex;
};
RegionLock regionLocks[1 << MaxLockBits];
int regionBits = 1;
uint32_t regionMask = 1;

inline uint32_t CheckWord(uint64_t key) { return static_cast<uint32_t>(key); }
inline uint32_t SlotOf(uint64_t key) { return static_cast<uint32_t>(key >> 32) & indexMask; }
inline uint32_t Partner(uint32_t i) { return (i & ~regionMask) | ((i + 1) & regionMask); }
inline std::mutex& LockOf(uint32_t i) { return regionLocks[i >> regionBits].mutex; }

// One more searcher; the six-bit count stops at 63 rather than spill into
// the threat and bound bits.
inline void AddBusy(TransEntry& e) {
    if ((e.flags & BusyMask) != BusyMask) e.flags += BusyOne;
}

// The slot of the bucket at i to write for this check word, or -1.
int ChooseSlot(uint32_t check, uint32_t i, int depth) {
    uint32_t j = Partner(i);
    if (table[i].check == check) return i;
    if (table[j].check == check) return j;
    uint32_t shallower = table[j].depth < table[i].depth ? j : i;
    if (table[shallower].depth <= depth) return shallower;
    if ((table[i].flags & AgeMask) != unsigned(tableAge)) return i;
    if ((table[j].flags & AgeMask) != unsigned(tableAge)) return j;
    return -1;
}

}  // namespace

int AllocateTransTable(int bits) {
    constexpr int MaxBits = 30;
    int wanted = bits < 1 ? 1 : bits > MaxBits ? MaxBits : bits;
    for (int b = wanted; b >= 1; b--) {
        int count = 1 << b;
        // Zeroed by writing (not lazily by the system), so that no search
        // thread takes the page faults later.
        auto* fresh = new (std::nothrow) TransEntry[count]{};
        if (!fresh) continue;
        if (b != wanted)
            Print(0, "Not enough memory for the transposition table with 2^%d entries; using %llu k.\n", wanted,
                  static_cast<unsigned long long>(count) * sizeof(TransEntry) / 1024);
        if (table != initialTable) delete[] table;
        table = fresh;
        entryCount = count;
        indexMask = count - 1;
        int lockBits = b - 1 < MaxLockBits ? b - 1 : MaxLockBits;
        regionBits = b - lockBits;
        regionMask = (1u << regionBits) - 1;
        return b;
    }
    Print(0, "Cannot allocate the transposition table.\n");
    exit(1);
}

void ReleaseTransTable() {
    if (table != initialTable) delete[] table;
    table = initialTable;
    entryCount = 2;
    indexMask = 1;
    regionBits = 1;
    regionMask = 1;
}

int ProbeTT(int depth, uint64_t key, int ply, bool exclusive, int* move, bool* threat, int* score) {
    uint32_t check = CheckWord(key);
    uint32_t i = SlotOf(key);
    std::lock_guard<std::mutex> guard(LockOf(i));
    TransEntry* e = &table[i];
    if (e->check != check) {
        e = &table[Partner(i)];
        if (e->check != check) {
            int slot = ChooseSlot(check, i, depth);
            if (slot >= 0) {
                TransEntry& r = table[slot];
                r.check = check;
                r.depth = static_cast<int16_t>(depth);
                r.flags = BusyOne;
            }
            return TransNone;
        }
    }
    *move = static_cast<int>(e->move);
    *threat = (e->flags & ThreatFlag) != 0;
    if (e->depth == depth && exclusive && (e->flags & BusyMask)) return TransBusy;
    if (e->depth < depth) return TransShallow;
    int s = e->score;
    if (s > MateBound)
        s -= ply;
    else if (s < -MateBound)
        s += ply;
    *score = s;
    int result = (e->flags & ExactFlag) ? TransExact : (e->flags & LowerFlag) ? TransLower
                                                     : (e->flags & UpperFlag) ? TransUpper
                                                                              : TransNone;
    if (e->depth == depth) AddBusy(*e);
    return result;
}

void StoreTT(int depth, uint64_t key, int alpha, int beta, int move, int score, bool threat, int ply) {
    uint32_t check = CheckWord(key);
    int stored = score > MateBound ? score + ply : score < -MateBound ? score - ply : score;
    uint32_t i = SlotOf(key);
    std::lock_guard<std::mutex> guard(LockOf(i));
    int slot = ChooseSlot(check, i, depth);
    if (slot < 0) return;
    TransEntry& e = table[slot];
    unsigned flags = 0;
    if (e.check == check && e.depth == depth) {
        flags = e.flags & BusyMask;
        if (flags) flags -= BusyOne;
    } else {
        e.check = check;
    }
    flags |= unsigned(tableAge);
    flags |= score <= alpha ? UpperFlag : score >= beta ? LowerFlag : ExactFlag;
    if (threat) flags |= ThreatFlag;
    e.score = stored;
    e.flags = static_cast<uint16_t>(flags);
    e.move = static_cast<uint32_t>(move);
    e.depth = static_cast<int16_t>(depth);
}

int TransTableEntries() { return entryCount; }

int TransTablePermill() {
    constexpr int Sample = 1000;
    int sampled = std::min(entryCount, Sample), used = 0;
    for (int i = 0; i < sampled; i++) {
        std::lock_guard<std::mutex> guard(LockOf(i));
        used += (table[i].flags & AgeMask) == unsigned(tableAge);
    }
    return used * 1000 / sampled;
}

int TransTableUsed() {
    int used = 0;
    for (int region = 0; region < entryCount; region += regionMask + 1) {
        std::lock_guard<std::mutex> guard(LockOf(region));
        for (uint32_t i = region; i <= region + regionMask; i++) used += (table[i].flags & AgeMask) == unsigned(tableAge);
    }
    return used;
}
