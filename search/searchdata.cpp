/*
 * Builds and frees the record a search thread works on, and moves its private counts into the
 * totals its search shares. The stacks and heaps belong to the record, while the position, control
 * and transposition table are only pointed to and must outlive its use. Counting stays local to
 * the thread between flushes, so the shared totals lag behind.
 */
#include "search/searchdata.h"

#include <cstdlib>

#include "base/memory.h"
#include "base/output.h"

namespace {

[[noreturn]] void OutOfMemory(const char* message) {
    Print(0, "%s", message);
    exit(1);
}

template <typename T>
T* Allocate(size_t count, const char* message) {
    T* block = AllocateLines<T>(count);
    if (!block) OutOfMemory(message);
    return block;
}

}  // namespace

SearchData* NewSearchData(Position* p, SearchControl* control, const Evaluator& eval, TransTable* transTable) {
    auto* sd = Allocate<SearchData>(1, "Cannot allocate SearchData.\n");
    sd->statusStack = Allocate<SearchStatus>(MaxPly, "Cannot allocate SearchStatus.\n");
    sd->killerStack = Allocate<KillerEntry>(MaxPly, "Cannot allocate KillerEntry.\n");
    sd->moveHeap = Allocate<int>(HeapSize, "Cannot allocate moveHeap.\n");
    sd->dataHeap = Allocate<int>(HeapSize, "Cannot allocate dataHeap.\n");
    sd->position = p;
    sd->status = sd->statusStack;
    sd->killers = sd->killerStack;
    // MaxPly means no unwinding, whereas a zero here would say that the iteration is finished.
    sd->unwindPly = MaxPly;
    sd->control = control;
    sd->transTable = transTable;
    sd->eval = eval;
    return sd;
}

void FreeSearchData(SearchData* sd) {
    if (!sd) return;
    free(sd->statusStack);
    free(sd->killerStack);
    free(sd->moveHeap);
    free(sd->dataHeap);
    free(sd);
}

void FlushCounts(SearchData* sd) {
    for (int k = 0; k < SearchCounterKinds; k++) {
        // With 3000 counted and 2048 flushed, 952 is added; flushing again at once adds nothing.
        long long delta = sd->counts[k] - sd->flushedCounts[k];
        if (!delta) continue;
        // One locked add per flush: a lost batch would be a thousand nodes.
        sd->control->totals[k].value.fetch_add(delta, std::memory_order_relaxed);
        sd->flushedCounts[k] = sd->counts[k];
    }
    sd->unflushedNodes = 0;
}
