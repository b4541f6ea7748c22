// Words and counters that several threads share: relaxed atomics used as
// plain words, without the data race.
#pragma once

#include <atomic>

// A word that threads read and write without a lock: relaxed loads and
// stores, as cheap as a plain variable.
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
