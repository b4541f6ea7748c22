// Process-wide values through which the front end steers a search and the
// search reports back. Values touched by several threads are atomics used
// with relaxed ordering: plain shared words, without the data race.
#pragma once

#include <atomic>

// What the running search is for (searchMode).
constexpr int ModeNormal = 1;   // the engine's own timed move
constexpr int ModePonder = 2;   // thinking on the opponent's time
constexpr int ModePuzzle = 3;   // short search for a move to ponder on
constexpr int ModeAnalyze = 4;  // search without end
constexpr int ModeAborted = 5;  // a command ended the search

template <typename T>
struct Shared {
    std::atomic<T> value;
    constexpr Shared(T v = T()) : value(v) {}
    operator T() const { return value.load(std::memory_order_relaxed); }
    Shared& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    // A load and a store, not a locked add: counters shared by the search
    // threads may lose an increment now and then, which the statistics
    // tolerate, and the hot path stays as cheap as a plain int.
    Shared& operator+=(T v) {
        value.store(value.load(std::memory_order_relaxed) + v, std::memory_order_relaxed);
        return *this;
    }
    Shared& operator++() { return *this += T(1); }
};

// A Shared value on a cache line of its own, for the words that threads
// write often: a neighbour that every thread reads at every node (the abort
// flag, the table age) would otherwise miss at each of those writes.
template <typename T>
struct alignas(64) LoneShared : Shared<T> {
    using Shared<T>::Shared;
    using Shared<T>::operator=;
};

// A statistics counter that every search thread bumps: each thread adds to
// a slot on a cache line of its own, and reading adds the slots up, so the
// threads do not all write one line. Increments are a load and a store as
// with Shared; two threads that share a slot may lose one now and then.
// The search threads take slots 0, 1, 2 ... (UseSlot), so that up to
// SlotCount of them never share one; other threads take the next in turn.
class Counter {
public:
    constexpr Counter() = default;
    operator long long() const {
        long long sum = 0;
        for (const Slot& s : slots) sum += s.value.load(std::memory_order_relaxed);
        return sum;
    }
    Counter& operator=(long long v) {
        for (Slot& s : slots) s.value.store(0, std::memory_order_relaxed);
        slots[0].value.store(v, std::memory_order_relaxed);
        return *this;
    }
    Counter& operator++() {
        std::atomic<long long>& mine = slots[ThreadSlot()].value;
        mine.store(mine.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return *this;
    }

    // The calling thread counts in slot index (modulo the slot count) of
    // every counter from now on.
    static void UseSlot(int index) { ThreadSlot() = index % SlotCount; }

private:
    static constexpr int SlotCount = 16;
    struct alignas(64) Slot {
        std::atomic<long long> value{0};
    };
    static int& ThreadSlot() {
        static std::atomic<int> threads{0};
        thread_local int slot = threads.fetch_add(1, std::memory_order_relaxed) % SlotCount;
        return slot;
    }
    Slot slots[SlotCount];
};

extern Shared<int> searchMode;
extern Shared<int> abortSearch;

// Input polling and the deadlines of the running search: milliseconds on
// the clock of ReadMilliseconds. Only the thread that runs Think writes them.
extern Shared<int> pollInterval;
extern Shared<long long> nextPoll;
extern Shared<long long> searchStart;
extern LoneShared<long long> currentTime;  // written at every clock check
extern Shared<long long> stopTime;
extern Shared<long long> hitTime;
extern Shared<int> stopAfterPonder;
extern Shared<int> expectedMove;
extern Shared<int> opponentMove;
extern Shared<int> ponderHit;
extern Shared<int> ponderMove;

// Node counters of the full-width and the quiescence search; every thread
// adds to them every thousand nodes or so.
extern LoneShared<long long> fullNodes;
extern LoneShared<long long> quiesceNodes;

// Thinking output.
extern Shared<int> showThinking;
extern Shared<int> postMode;

// Root search results and deadlines (milliseconds, as above).
extern Shared<int> rootFailLow;
extern Shared<int> bestMoveTime;  // seconds into the search when the best move last changed
extern Shared<long long> softLimit;
extern Shared<long long> earlyLimit;

// Processors to search with; below 2 the main thread searches alone.
extern Shared<int> numCPUs;

// What ends the searches to come besides the time control, set by a front
// end before it calls Think; the fields keep their values until changed
// (xboard's sd holds for the rest of the game; UCI sets the whole record at
// every go). Written only while no search runs. Zero means no limit.
struct SearchLimits {
    int depth = 0;           // no iteration beyond this one (xboard sd, go depth)
    long long nodes = 0;     // stop once this many nodes are searched (go nodes)
    long long moveTime = 0;  // milliseconds for the search, in place of the clocks (go movetime)
    int mate = 0;            // stop once a mate in this many moves is found (go mate)
    // No time rule and no mate found ends the search, only a limit above or
    // a stop from the front end (go infinite; go ponder until ponderhit).
    bool infinite = false;
};
extern SearchLimits searchLimits;

// Whether the running search is one that the time rules end: the engine's
// own move, not pondering, analysis or an infinite search.
bool TimedSearch();
// The iterations before this one end only by a limit or a stop: they take a
// few milliseconds, and their move is far better than none searched.
constexpr int FirstTimedIteration = 3;

// Milliseconds since an arbitrary start; never goes back.
long long ReadMilliseconds();
// The same in hundredths of a second (thinking lines, benchmarks).
unsigned ReadClock();
