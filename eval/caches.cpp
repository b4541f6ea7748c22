#include "eval/caches.h"

namespace {

// Of a larger table the pawn hash uses 2^15 slots (1 MB) for each search
// thread: a search meets far fewer pawn structures, a larger table no longer
// stays in the processor's cache, and the whole of it would be emptied at
// every search start. Parts of threads are no smaller than 2^10 slots.
constexpr int PawnMaxPartBits = 15;
constexpr int PawnMinPartBits = 10;

// Parts of the evaluation cache (one per search thread while helpers run)
// are no smaller than this:
constexpr int EvalMinPartBits = 10;
// and no larger than this (256 KB), whatever the cache's size: a larger part
// no longer stays in the processor's cache, so that every probe waits for
// memory, for hardly more hits (one thread searched the same tree 20 %
// slower with 16 MB than with 256 KB). The rest of a larger cache is unused.
constexpr int EvalMaxPartBits = 15;

}  // namespace

int EvalCaches::AllocatePawnHash(int bits) {
    const int allocated = pawns.Allocate(bits);
    pawns.Split(1, PawnMinPartBits, PawnMaxPartBits);
    return allocated;
}

int EvalCaches::AllocateEvalCache(int bits) {
    const int allocated = evaluations.Allocate(bits);
    evaluations.Split(1, EvalMinPartBits, EvalMaxPartBits);
    return allocated;
}

void EvalCaches::Release() {
    pawns.Release();
    evaluations.Release();
}

void EvalCaches::Split(int threads) {
    evaluations.Split(threads, EvalMinPartBits, EvalMaxPartBits);
    pawns.Split(threads, PawnMinPartBits, PawnMaxPartBits);
}

void EvalCaches::Clear() {
    pawns.Clear();
    evaluations.Clear();
}
