/*
 * Copies the record whole under a mutex; Offer first tests depth without it.
 */
#include "search/finished.h"

void FinishedIterations::Offer(const FinishedIteration& finished) {
    if (finished.iteration <= Deepest()) return;
    std::lock_guard<std::mutex> hold(lock);
    // Another thread may have stored one as deep before we locked.
    if (finished.iteration <= record.iteration) return;
    record = finished;
    deepest.store(finished.iteration, std::memory_order_relaxed);
}

void FinishedIterations::Read(FinishedIteration* finished) const {
    std::lock_guard<std::mutex> hold(lock);
    *finished = record;
}
