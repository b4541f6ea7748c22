#include "search/driver.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "base/clock.h"
#include "board/movegen.h"
#include "eval/score.h"
#include "base/output.h"
#include "search/control.h"
#include "search/finished.h"
#include "search/report.h"
#include "search/rootmoves.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace {

std::thread* helperThreads = nullptr;
int helperCount = 0;
int threadLimit = 0;

// The threads a search runs: numCPUs, but no more than the limits.
int SearchThreads() {
    int threads = threadLimit > 0 ? std::min<int>(numCPUs, threadLimit) : int(numCPUs);
    return searchLimits.threads > 0 ? std::min(threads, searchLimits.threads) : threads;
}

// How long to sleep between two looks at the input while a search waits.
constexpr int WaitStep = 5;

// After a search that ended on its own: waits until its share of the target
// time has passed since the search began or the ponder hit came, reading
// input all the while. Pondering waits for the hit (or the input that ends
// it); other searches do not wait.
void AwaitThinkTime(const SearchData* sd) {
    const double share = searchLimits.thinkShare;
    if (share <= 0) return;
    for (;;) {
        if (TimedSearch()) {
            long long from = hitTime;
            if (ReadMilliseconds() >= from + static_cast<long long>(share * static_cast<double>(softLimit - from)))
                return;
        } else if (searchMode != ModePonder) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitStep));
        if (PollInput(sd) > 0) return;
    }
}

}  // namespace

int UsableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return std::max(1u, std::thread::hardware_concurrency());
}

void LimitSearchThreads(int threads) { threadLimit = threads; }

int Think(Position* p) {
    bestMoveTime = 0;
    // No line of an earlier search stays: a line of length 0 was not found.
    for (int i = 0; i < SearchLines(); i++) searchLines[i].length = 0;
    long long now = ReadMilliseconds();
    searchStart = now;
    currentTime = now;
    hitTime = now;
    TimeBudget budget = AllocateTime(p);

    int moves[MaxMoves];
    int count = GenRootMoves(p, moves);
    abortSearch = 0;
    rootFailLow = 0;
    if (count == 0) return 0;
    if (count == 1 && searchMode != ModeAnalyze) return moves[0];

    SetDeadlines(now, budget);
    SplitEvalCaches(SearchThreads());
    GamePhase(p);
    tableAge = (tableAge + 1) % 64;
    if (searchReporter) searchReporter->started();
    StartHelpers(p);

    Counter::UseSlot(0);
    UseEvalCacheParts(0);
    SearchData* sd = NewSearchData(p);
    sd->isMaster = true;
    RootSearch(sd);
    int best = sd->bestMove;
    const bool endedByItself = !abortSearch;
    StopHelpers();
    if (endedByItself) AwaitThinkTime(sd);
    FreeSearchData(sd);
    ForgetFinishedIterations();
    return best;
}

void StartHelpers(const Position* p) {
    if (helperThreads) StopHelpers();
    const int threads = SearchThreads();
    if (threads < 2) return;
    int wanted = threads - 1;
    helperThreads = new (std::nothrow) std::thread[wanted];
    if (!helperThreads) {
        Print(0, "Cannot allocate memory for helpers.\n");
        Print(0, "Will try to search sequential.\n");
        return;
    }
    helperCount = 0;
    // Before the first helper starts, so that every thread sees the marks.
    ShareTable(true);
    for (int i = 0; i < wanted; i++) {
        SearchData* sd = NewSearchData(CopyPosition(p));
        try {
            // Helper k counts in slot k: helpers are new threads at every
            // search, and slots handed out in turn would come round to
            // another search thread's.
            helperThreads[helperCount] = std::thread(
                [sd](int margin, int slot) {
                    positionalMargin = margin;
                    Counter::UseSlot(slot);
                    UseEvalCacheParts(slot);
                    RootSearch(sd);
                },
                int(positionalMargin), helperCount + 1);
            helperCount++;
        } catch (const std::system_error&) {
            // No thread for this helper: the others search without it.
            FreePosition(sd->position);
            FreeSearchData(sd);
        }
    }
    if (!helperCount) ShareTable(false);
}

void StopHelpers() {
    if (!helperThreads) return;
    abortSearch = 1;
    for (int i = 0; i < helperCount; i++) helperThreads[i].join();
    ShareTable(false);
    delete[] helperThreads;
    helperThreads = nullptr;
    helperCount = 0;
}
