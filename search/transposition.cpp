#include "search/transposition.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/output.h"
#include "search/scores.h"

namespace {

// An entry as the probe and the store see it.
struct TransEntry {
    uint32_t check;
    uint32_t move;
    int32_t score;
    uint16_t flags;
    int16_t depth;
};

// In the table an entry is two words that threads read and write without
// a lock: head = check and move, body = score, flags and depth. The check
// is kept XORed with the body's score and depth, so that a head and a body
// of two different stores (another thread wrote in between) fail the key
// check. The flags are left out of the mix: a busy count changes the body
// alone.
static_assert(sizeof(TransSlot) == 16);

constexpr unsigned AgeMask = 0x3F;
constexpr unsigned BusyOne = 0x40;
constexpr unsigned BusyMask = 0xFC0;
constexpr unsigned ThreatFlag = 0x1000;
constexpr unsigned ExactFlag = 0x2000;
constexpr unsigned LowerFlag = 0x4000;
constexpr unsigned UpperFlag = 0x8000;

inline uint32_t CheckWord(uint64_t key) { return static_cast<uint32_t>(key); }

inline uint32_t Mix(uint64_t body) { return static_cast<uint32_t>(body) ^ static_cast<uint32_t>(body >> 48); }

inline uint64_t Body(const TransEntry& e) {
    return uint64_t(uint32_t(e.score)) | uint64_t(e.flags) << 32 | uint64_t(uint16_t(e.depth)) << 48;
}

// The entry e (of this check word or another's) taken for a search of the
// check word's position at depth: no bound yet, its move and score left as
// they were, and one searcher when the nodes are marked.
TransEntry Reservation(TransEntry e, uint32_t check, int depth, bool mark) {
    e.check = check;
    e.depth = static_cast<int16_t>(depth);
    e.flags = mark ? BusyOne : 0;
    return e;
}

// The score of entry e as seen at ply, and the bound its flags hold.
int BoundOf(const TransEntry& e, int ply, int* score) {
    int s = e.score;
    if (s > TableWinBound)
        s -= ply;
    else if (s < -TableWinBound)
        s += ply;
    *score = s;
    return (e.flags & ExactFlag) ? TransExact : (e.flags & LowerFlag) ? TransLower
                                              : (e.flags & UpperFlag) ? TransUpper
                                                                      : TransNone;
}

// Tables of 2 MB and more are aligned to 2 MB and offered to the system as
// huge pages: a probe then seldom misses the address translation cache,
// which with small pages it does at nearly every probe of a large table.
constexpr size_t HugePage = size_t(2) << 20;

TransSlot* NewSlots(int count) {
    size_t bytes = size_t(count) * sizeof(TransSlot);
    void* memory = bytes >= HugePage ? std::aligned_alloc(HugePage, bytes) : std::malloc(bytes);
    if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
    if (bytes >= HugePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    // Zeroed by writing (not lazily by the system), so that no search
    // thread takes the page faults later.
    TransSlot* slots = static_cast<TransSlot*>(memory);
    for (int i = 0; i < count; i++) new (&slots[i]) TransSlot;
    return slots;
}

TransEntry Read(const TransSlot& slot) {
    uint64_t head = slot.head.load(std::memory_order_relaxed);
    uint64_t body = slot.body.load(std::memory_order_relaxed);
    return {static_cast<uint32_t>(head) ^ Mix(body), static_cast<uint32_t>(head >> 32),
            static_cast<int32_t>(static_cast<uint32_t>(body)), static_cast<uint16_t>(body >> 32),
            static_cast<int16_t>(body >> 48)};
}

void Write(TransSlot& slot, const TransEntry& e) {
    uint64_t body = Body(e);
    slot.body.store(body, std::memory_order_relaxed);
    slot.head.store((e.check ^ Mix(body)) | uint64_t(e.move) << 32, std::memory_order_relaxed);
}

// One searcher more (step +1) or less (-1) at the entry of slot, when it
// holds this position at this depth; false when it does not. A
// compare-exchange, so that two threads never lose each other's change. The
// six-bit count stops at 63 rather than spill into the threat and bound bits.
bool ChangeBusy(TransSlot& slot, uint32_t check, int depth, int step) {
    uint64_t body = slot.body.load(std::memory_order_relaxed);
    for (;;) {
        uint64_t head = slot.head.load(std::memory_order_relaxed);
        if ((static_cast<uint32_t>(head) ^ Mix(body)) != check || static_cast<int16_t>(body >> 48) != depth)
            return false;
        unsigned busy = static_cast<unsigned>(body >> 32) & BusyMask;
        if (busy == (step > 0 ? BusyMask : 0)) return true;
        uint64_t changed = step > 0 ? body + (uint64_t(BusyOne) << 32) : body - (uint64_t(BusyOne) << 32);
        if (slot.body.compare_exchange_weak(body, changed, std::memory_order_relaxed)) return true;
    }
}

// Which of the bucket's entries a (slot i) and b (its partner) to write for
// this check word in a search of this age: 0, 1, or -1 for neither.
int ChooseSlot(uint32_t check, const TransEntry& a, const TransEntry& b, int depth, int age) {
    if (a.check == check) return 0;
    if (b.check == check) return 1;
    int shallower = b.depth < a.depth ? 1 : 0;
    if ((shallower ? b : a).depth <= depth) return shallower;
    if ((a.flags & AgeMask) != unsigned(age)) return 0;
    if ((b.flags & AgeMask) != unsigned(age)) return 1;
    return -1;
}

}  // namespace

int TransTable::Allocate(int bits) {
    constexpr int MaxBits = 30;
    int wanted = bits < 1 ? 1 : bits > MaxBits ? MaxBits : bits;
    for (int b = wanted; b >= 1; b--) {
        int count = 1 << b;
        TransSlot* fresh = NewSlots(count);
        if (!fresh) continue;
        if (b != wanted)
            Print(0, "Not enough memory for the transposition table with 2^%d entries; using %llu k.\n", wanted,
                  static_cast<unsigned long long>(count) * sizeof(TransSlot) / 1024);
        Release();
        slots = fresh;
        entryCount = count;
        indexMask = count - 1;
        return b;
    }
    Print(0, "Cannot allocate the transposition table.\n");
    exit(1);
}

void TransTable::Release() {
    if (slots != initial) std::free(slots);
    slots = initial;
    entryCount = 2;
    indexMask = 1;
}

void TransTable::Clear() {
    for (int i = 0; i < entryCount; i++) {
        slots[i].head.store(0, std::memory_order_relaxed);
        slots[i].body.store(0, std::memory_order_relaxed);
    }
}

void TransTable::Prefetch(uint64_t key) const {
    uint32_t i = SlotOf(key);
    __builtin_prefetch(&slots[i]);
    __builtin_prefetch(&slots[Partner(i)]);
}

int TransTable::Probe(int depth, uint64_t key, int ply, bool exclusive, int* move, bool* threat, int* score,
                      bool* marked) {
    uint32_t check = CheckWord(key);
    uint32_t at = SlotOf(key);
    bool mark = marking && marked;
    if (marked) *marked = false;
    TransEntry e = Read(slots[at]);
    if (e.check != check) {
        TransEntry first = e;
        uint32_t partner = Partner(at);
        e = Read(slots[partner]);
        if (e.check != check) {
            // The slot is taken now, at this depth, and the result stored
            // into it later; marked as being searched when that is wanted.
            int slot = ChooseSlot(check, first, e, depth, age);
            if (slot >= 0) {
                Write(slots[slot ? partner : at], Reservation(slot ? e : first, check, depth, mark));
                if (mark) *marked = true;
            }
            return TransNone;
        }
        at = partner;
    }
    *move = static_cast<int>(e.move);
    *threat = (e.flags & ThreatFlag) != 0;
    if (e.depth == depth && exclusive && marking && (e.flags & BusyMask)) return TransBusy;
    if (e.depth < depth) return TransShallow;
    return BoundOf(e, ply, score);
}

int TransTable::SharedResult(int depth, uint64_t key, int ply, int* score) const {
    if (!marking) return TransNone;
    uint32_t check = CheckWord(key);
    uint32_t i = SlotOf(key);
    for (uint32_t at : {i, Partner(i)}) {
        TransEntry e = Read(slots[at]);
        if (e.check == check) return e.depth < depth ? TransNone : BoundOf(e, ply, score);
    }
    return TransNone;
}

bool TransTable::Mark(int depth, uint64_t key) {
    if (!marking) return false;
    uint32_t check = CheckWord(key);
    uint32_t i = SlotOf(key);
    for (uint32_t at : {i, Partner(i)}) {
        TransEntry e = Read(slots[at]);
        if (e.check != check) continue;
        // An entry of an earlier iteration is reserved at this depth, as a
        // miss would be: nearly every node of an iteration has one, and
        // only marks at the depth being searched keep others out.
        if (e.depth < depth) {
            Write(slots[at], Reservation(e, check, depth, true));
            return true;
        }
        return ChangeBusy(slots[at], check, depth, +1);
    }
    return false;
}

void TransTable::Unmark(int depth, uint64_t key) {
    uint32_t check = CheckWord(key);
    uint32_t i = SlotOf(key);
    if (!ChangeBusy(slots[i], check, depth, -1)) ChangeBusy(slots[Partner(i)], check, depth, -1);
}

void TransTable::Store(int depth, uint64_t key, int alpha, int beta, int move, int score, bool threat, int ply) {
    uint32_t check = CheckWord(key);
    int stored = score > TableWinBound ? score + ply : score < -TableWinBound ? score - ply : score;
    uint32_t i = SlotOf(key), j = Partner(i);
    TransEntry a = Read(slots[i]), b = Read(slots[j]);
    int slot = ChooseSlot(check, a, b, depth, age);
    if (slot < 0) return;
    TransEntry& e = slot ? b : a;
    unsigned flags = 0;
    if (e.check == check && e.depth == depth) {
        flags = e.flags & BusyMask;
        if (flags) flags -= BusyOne;
    } else {
        e.check = check;
    }
    flags |= unsigned(age);
    flags |= score <= alpha ? UpperFlag : score >= beta ? LowerFlag : ExactFlag;
    if (threat) flags |= ThreatFlag;
    e.score = stored;
    e.flags = static_cast<uint16_t>(flags);
    e.move = static_cast<uint32_t>(move);
    e.depth = static_cast<int16_t>(depth);
    Write(slots[slot ? j : i], e);
}

int TransTable::Permill() const {
    constexpr int Sample = 1000;
    int sampled = std::min(entryCount, Sample), used = 0;
    for (int i = 0; i < sampled; i++) used += (Read(slots[i]).flags & AgeMask) == unsigned(age);
    return used * 1000 / sampled;
}

int TransTable::Used() const {
    int used = 0;
    for (int i = 0; i < entryCount; i++) used += (Read(slots[i]).flags & AgeMask) == unsigned(age);
    return used;
}
