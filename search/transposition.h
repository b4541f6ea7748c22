// The transposition table shared by all search threads: results of
// searched nodes, and which nodes some thread is searching right now.
#pragma once

#include <atomic>
#include <cstdint>

// Probe results.
constexpr int TransExact = 0;
constexpr int TransLower = 1;
constexpr int TransUpper = 2;
constexpr int TransShallow = 3;  // entry too shallow; move and threat flag valid
constexpr int TransNone = 4;     // no entry (a slot may be reserved), or no bound yet
constexpr int TransBusy = 5;     // another thread searches it at this depth

// A slot of the table as threads read and write it without a lock: head =
// check word and move, body = score, flags and depth.
struct TransSlot {
    std::atomic<uint64_t> head{0};
    std::atomic<uint64_t> body{0};
};

// Every search of an engine shares its table (search threads reach it
// through their record); one search at a time uses it.
class TransTable {
public:
    TransTable() = default;
    ~TransTable() { Release(); }
    TransTable(const TransTable&) = delete;
    TransTable& operator=(const TransTable&) = delete;

    // The age of the current search (0..63); entries of other ages are stale.
    int age = 0;
    // Whether the threads that share the table mark the nodes they search
    // (busy counts); true unless a measurement switches the marks off.
    bool busyMarks = true;

    // Replaces the table by 2^bits empty entries of 16 bytes (at most 2^30),
    // never while a search runs. When that much memory is not to be had,
    // halves the size until it fits and says so; returns the exponent in use.
    int Allocate(int bits);
    // Gives the memory back and returns to the two slots a table starts with
    // (it works, badly, before any allocation).
    void Release();
    // Empties every entry, keeping the memory; never while a search runs.
    void Clear();
    // A new search begins: the entries of earlier ones become stale.
    void NewSearch() { age = (age + 1) % 64; }
    // Asks the processor to bring key's bucket closer, for a probe soon.
    void Prefetch(uint64_t key) const;
    // Helpers are about to run (true) or have all stopped (false). Only while
    // they run do probes mark nodes and answer busy.
    void Share(bool helpers) { marking = helpers && busyMarks; }
    // Looks the key up at depth (sixteenths of a ply). A found entry gives
    // *move and *threat, and *score (converted to this ply) when deep enough;
    // a miss reserves a slot at this depth for the result. While the table is
    // shared, a probe with marked set marks the slot it reserves as being
    // searched and says so in *marked; an exclusive probe of a node that a
    // thread has marked at this depth answers busy.
    int Probe(int depth, uint64_t key, int ply, bool exclusive, int* move, bool* threat, int* score,
              bool* marked = nullptr);
    // While the table is shared: marks the entry of this position at this
    // depth as searched by one thread more; an entry of the position at a
    // smaller depth is taken for this depth instead, its bound given up, as a
    // miss takes its slot. False when there is none, or only a deeper one. A
    // node whose probe found its entry calls it once it knows it will search,
    // so that the many nodes answered by the table at once leave no mark to undo.
    bool Mark(int depth, uint64_t key);
    // Gives back the mark of a node that returns without storing its result.
    void Unmark(int depth, uint64_t key);
    // While the table is shared: the bound the entry of this position holds at
    // depth or deeper, as Probe gives it (*score converted to this ply), or
    // TransNone; read only. Asked about a node this thread is searching, a
    // bound that settles the node can only be another thread's.
    int SharedResult(int depth, uint64_t key, int ply, int* score) const;
    // Records a result, its bound taken from score against the window; the
    // store also gives back the node's mark.
    void Store(int depth, uint64_t key, int alpha, int beta, int move, int score, bool threat, int ply);
    // The number of entries and how many of them the current search wrote.
    int Entries() const { return entryCount; }
    int Used() const;
    // Thousandths of the table the current search wrote, judged from its
    // first thousand entries: cheap enough to ask while a search runs.
    int Permill() const;

private:
    uint32_t SlotOf(uint64_t key) const { return static_cast<uint32_t>(key >> 32) & indexMask; }
    // A bucket is a slot and the next one; the last slot pairs with the first.
    uint32_t Partner(uint32_t i) const { return (i + 1) & indexMask; }

    TransSlot initial[2];
    TransSlot* slots = initial;
    uint32_t indexMask = 1;
    int entryCount = 2;
    // Threads mark the nodes they search only while helpers run (and the
    // marks are wanted): alone, a thread has nobody to share work with.
    bool marking = false;
};
