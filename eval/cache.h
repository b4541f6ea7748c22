// The two evaluation caches (pawn hash, evaluation cache): one slot per key,
// always replaced, each table behind mutexes of its own, one of which is
// held for a single slot access. Shared by all search threads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "base/output.h"

// Score field of an empty slot; real scores never take this value
// (evaluations are multiples of 16, pawn scores stay far below it).
constexpr int EmptySlot = 0xffff;

// Entry has the fields check (low half of the key) and score, then data.
template <typename Entry>
class Cache {
public:
    // Before any allocation the cache has two empty slots of its own, so
    // it works (as a tiny cache) from the start.
    constexpr explicit Cache(const char* name)
        : name(name), initial{Empty(), Empty()}, slots(initial) {}

    // Copies the entry of key into *found when its slot holds a real score
    // for exactly this key.
    bool Probe(uint64_t key, Entry* found) {
        uint64_t i = (key >> 32) & mask;
        std::lock_guard<std::mutex> guard(LockOf(i));
        const Entry& slot = slots[i];
        if (slot.check != static_cast<uint32_t>(key) || slot.score == EmptySlot) return false;
        *found = slot;
        return true;
    }

    // Writes entry (its check word taken from key) into key's slot.
    void Store(uint64_t key, Entry entry) {
        entry.check = static_cast<uint32_t>(key);
        uint64_t i = (key >> 32) & mask;
        std::lock_guard<std::mutex> guard(LockOf(i));
        slots[i] = entry;
    }

    // Marks every slot empty; runs while no other thread uses the cache.
    void Clear() {
        for (uint64_t i = 0; i <= mask; i++) slots[i].score = EmptySlot;
    }

    // Replaces the table by 2^bits empty slots. When that much memory is not
    // to be had, halves the size until it fits (at least 2 slots) and says
    // so; returns the exponent in use. Runs before the search threads exist.
    int Allocate(int bits) {
        constexpr int MaxBits = 40;
        int wanted = bits < 1 ? 1 : bits;
        for (int b = wanted; b >= 1; b--) {
            uint64_t count = uint64_t(1) << b;
            Entry* table = b <= MaxBits ? new (std::nothrow) Entry[count] : nullptr;
            if (!table) continue;
            if (b != wanted)
                Print(0, "Not enough memory for the %s with 2^%d entries; using %llu k.\n", name, wanted,
                      static_cast<unsigned long long>(count * sizeof(Entry) / 1024));
            if (slots != initial) delete[] slots;
            slots = table;
            mask = count - 1;
            for (uint64_t i = 0; i < count; i++) slots[i] = Empty();
            return b;
        }
        Print(0, "Cannot allocate the %s.\n", name);
        std::exit(1);
    }

    // Gives the table back and returns to the built-in two slots.
    void Release() {
        if (slots != initial) delete[] slots;
        slots = initial;
        mask = 1;
    }

private:
    static constexpr Entry Empty() {
        Entry entry{};
        entry.score = EmptySlot;
        return entry;
    }

    // Slots are spread over many locks so that threads evaluating different
    // positions seldom wait for each other.
    struct alignas(64) SlotLock {
        std::mutex mutex;
    };
    static constexpr int LockCount = 256;
    std::mutex& LockOf(uint64_t slot) { return locks[slot % LockCount].mutex; }

    const char* name;
    Entry initial[2];
    Entry* slots;
    uint64_t mask = 1;
    SlotLock locks[LockCount];
};
