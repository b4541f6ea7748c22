/*
 * Runs fixed-depth searches and adds up their node counts. One Searcher serves the whole list, so
 * the evaluation caches carry over from one position to the next, while the transposition table is
 * set up again for each. The order of the positions can therefore influence the total.
 */
#include "search/signature.h"

#include "base/clock.h"
#include "board/position.h"
#include "eval/recognizers.h"
#include "search/driver.h"

SearchStatistics SearchToDepth(Searcher& searcher, const char* fen, int iterations, int threads, double* seconds) {
    SearchRequest request;
    request.threads = threads;
    // A billion milliseconds is over eleven days, so the depth limit ends the search, not the
    // clock.
    request.clock.SetFixedTime(1000000000);
    request.limits.depth = iterations;
    request.searcher = &searcher;
    searcher.transTable.Allocate(22);
    searcher.transTable.age = 0;
    Position* p = NewPosition(fen);
    long long start = ReadMilliseconds();
    const SearchStatistics statistics = Think(p, request).statistics;
    if (seconds) *seconds = (ReadMilliseconds() - start) / 1000.0;
    FreePosition(p);
    return statistics;
}

long long SignatureNodes(int depth, const std::function<void(long long nodes, double seconds, const char* fen)>& each) {
    InitRecognizers();
    Searcher searcher;
    searcher.evalCaches.AllocatePawnHash(15);
    searcher.evalCaches.AllocateEvalCache(15);
    long long total = 0;
    for (const char* fen : SignaturePositions) {
        double seconds = 0;
        long long nodes = SearchToDepth(searcher, fen, depth, 1, &seconds).nodes;
        if (each) each(nodes, seconds, fen);
        total += nodes;
    }
    return total;
}
