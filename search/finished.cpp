#include "search/finished.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex recordLock;
FinishedIteration record;
// Read every few hundred nodes by every thread: apart from the record.
alignas(64) std::atomic<int> deepest{0};

}  // namespace

void ForgetFinishedIterations() {
    std::lock_guard<std::mutex> hold(recordLock);
    record.iteration = 0;
    deepest.store(0, std::memory_order_relaxed);
}

int FinishedIterations() { return deepest.load(std::memory_order_relaxed); }

void OfferFinishedIteration(const FinishedIteration& finished) {
    if (finished.iteration <= FinishedIterations()) return;
    std::lock_guard<std::mutex> hold(recordLock);
    if (finished.iteration <= record.iteration) return;
    record = finished;
    deepest.store(finished.iteration, std::memory_order_relaxed);
}

void ReadFinishedIteration(FinishedIteration* finished) {
    std::lock_guard<std::mutex> hold(recordLock);
    *finished = record;
}
