// The two evaluation caches (pawn hash, evaluation cache): one slot per key,
// always replaced, used by all search threads without locks. A slot is a
// few 64-bit words read and written one by one; its check word is stored
// mixed with the other words, so a slot read while another thread rewrites
// it fails the key check instead of giving a mixture of two entries.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/output.h"
#include "base/shared.h"

// Score field of an empty slot; real scores never take this value
// (evaluations are multiples of 16, pawn scores stay far below it).
constexpr int EmptySlot = 0xffff;

// Entry has the fields check (low half of the key) and score, in its first
// word, then data.
//
// While helpers run, each search thread keeps its entries in a part of each
// cache of its own (Split): slots that all threads rewrote moved between the
// processors' caches at nearly every evaluation, and a thread's small part
// stays in its processor's cache. A thread names its part (the same number in
// both caches, the master's 0) at every probe and store.
template <typename Entry>
class Cache {
    static constexpr int Words = sizeof(Entry) / 8;
    static_assert(sizeof(Entry) % 8 == 0 && offsetof(Entry, check) == 0 && offsetof(Entry, score) == 4);
    using Word = std::atomic<uint64_t>;
    static constexpr uint64_t EmptyWord = uint64_t(EmptySlot) << 32;

public:
    // Before any allocation the cache has two empty slots of its own, so
    // it works (as a tiny cache) from the start.
    constexpr explicit Cache(const char* name) : Cache(name, std::make_index_sequence<2 * Words>()) {}
    ~Cache() { Release(); }
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Copies the entry of key into *found when its slot (in part) holds a
    // real score for exactly this key.
    bool Probe(uint64_t key, unsigned part, Entry* found) const {
        const Word* slot = SlotOf(key, part);
        uint64_t words[Words];
        // Unrolled: the compiler keeps loops of atomic loads as loops.
#pragma GCC unroll 8
        for (int w = 0; w < Words; w++) words[w] = slot[w].load(std::memory_order_relaxed);
        words[0] ^= Mix(words);
        std::memcpy(found, words, sizeof(Entry));
        return found->check == static_cast<uint32_t>(key) && found->score != EmptySlot;
    }

    // Writes entry (its check word taken from key) into key's slot in part.
    void Store(uint64_t key, unsigned part, Entry entry) {
        entry.check = static_cast<uint32_t>(key);
        uint64_t words[Words];
        std::memcpy(words, &entry, sizeof(Entry));
        words[0] ^= Mix(words);
        Word* slot = SlotOf(key, part);
        for (int w = 0; w < Words; w++) slot[w].store(words[w], std::memory_order_relaxed);
    }

    // Asks the processor to bring key's slot in part closer, for a probe soon.
    void Prefetch(uint64_t key, unsigned part) const { __builtin_prefetch(SlotOf(key, part)); }

    // Marks every slot in use empty; runs while no other thread uses the cache.
    void Clear() {
        for (uint64_t i = 0; i <= mask; i++) {
            Word& first = slots[i * Words];
            first.store((first.load(std::memory_order_relaxed) & 0xffffffffu) | EmptyWord, std::memory_order_relaxed);
        }
    }

    // Replaces the table by 2^bits empty slots. When that much memory is not
    // to be had, halves the size until it fits (at least 2 slots) and says
    // so; returns the exponent in use. Runs before the search threads exist.
    int Allocate(int bits) {
        constexpr int MaxBits = 40;
        int wanted = bits < 1 ? 1 : bits;
        for (int b = wanted; b >= 1; b--) {
            uint64_t count = uint64_t(1) << b;
            Word* table = b <= MaxBits ? new (std::nothrow) Word[count * Words] : nullptr;
            if (!table) continue;
            if (b != wanted)
                Print(0, "Not enough memory for the %s with 2^%d entries; using %llu k.\n", name, wanted,
                      static_cast<unsigned long long>(count * sizeof(Entry) / 1024));
            if (slots != initial) delete[] slots;
            slots = table;
            allocatedBits = b;
            Undivided(b);
            for (uint64_t i = 0; i < count * Words; i++)
                slots[i].store(i % Words ? 0 : EmptyWord, std::memory_order_relaxed);
            return b;
        }
        Print(0, "Cannot allocate the %s.\n", name);
        std::exit(1);
    }

    // Statistics of the current search: probes and those that found their key.
    Counter hits, probes;

    // Gives the table back and returns to the built-in two slots.
    void Release() {
        if (slots != initial) delete[] slots;
        slots = initial;
        allocatedBits = 1;
        Undivided(1);
    }

    // Divides the table into a part for each of threads search threads (as
    // many as the table holds with parts of 2^minPartBits slots or more;
    // threads beyond share them), each of at most 2^maxPartBits slots. Probes,
    // stores and Clear keep to the parts; the rest of the table stays
    // allocated, unused, until a later split takes it in again (cleared
    // first, before it is probed). Runs while no search thread uses the cache.
    void Split(int threads, int minPartBits, int maxPartBits) {
        int countBits = 0;
        while ((1 << countBits) < threads && allocatedBits - countBits > minPartBits) countBits++;
        partBits = std::min(allocatedBits - countBits, maxPartBits);
        partMask = (uint64_t(1) << partBits) - 1;
        partCountMask = (1u << countBits) - 1;
        mask = (uint64_t(1) << (countBits + partBits)) - 1;
    }

private:
    template <size_t... I>
    constexpr Cache(const char* name, std::index_sequence<I...>)
        : name(name), initial{(I % Words ? 0 : EmptyWord)...}, slots(initial) {}

    // The check word is kept XORed with this fold of the other words.
    static uint64_t Mix(const uint64_t* words) {
        uint64_t mix = 0;
        for (int w = 1; w < Words; w++) mix ^= words[w];
        return (mix ^ (mix >> 32)) & 0xffffffffu;
    }

    // The whole table as one part.
    void Undivided(int bits) {
        partBits = bits;
        partMask = mask = (uint64_t(1) << bits) - 1;
        partCountMask = 0;
    }

    // The key's slot in the given part.
    Word* SlotOf(uint64_t key, unsigned part) const {
        uint64_t base = uint64_t(part & partCountMask) << partBits;
        return slots + (((key >> 32) & partMask) | base) * Words;
    }

    const char* name;
    Word initial[2 * Words];
    Word* slots;
    uint64_t mask = 1;  // the slots in use, those of all parts
    int allocatedBits = 1;
    int partBits = 1;
    uint64_t partMask = 1;
    unsigned partCountMask = 0;
};
