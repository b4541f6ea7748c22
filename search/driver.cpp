#include "search/driver.h"

#include <sched.h>

#include <algorithm>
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

// The threads a search runs: numCPUs, but no more than the limit.
int SearchThreads() { return threadLimit > 0 ? std::min<int>(numCPUs, threadLimit) : int(numCPUs); }

}  // namespace

int UsableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return std::max(1u, std::thread::hardware_concurrency());
}

void LimitSearchThreads(int threads) { threadLimit = threads; }

int Think(Position* p) {
    bestMoveTime = 0;
    principalVariation.length = 0;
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
    FreeSearchData(sd);
    StopHelpers();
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
