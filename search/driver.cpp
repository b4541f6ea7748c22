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
#include "search/rootmoves.h"
#include "search/running.h"
#include "search/search.h"
#include "search/transposition.h"
#include "tablebase/lookup.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

std::thread* helperThreads = nullptr;
int helperCount = 0;
int threadLimit = 0;

// The threads a search of request runs: as many as it asks, but no more
// than the limit.
int SearchThreads(const SearchRequest& request) {
    return threadLimit > 0 ? std::min(request.threads, threadLimit) : request.threads;
}

// How long to sleep between two looks at the input while a search waits.
constexpr int WaitStep = 5;

// After a search that ended on its own: waits until its share of the target
// time has passed since the search began or the ponder hit came, reading
// input all the while. Pondering waits for the hit (or the input that ends
// it); other searches do not wait.
void AwaitThinkTime(RunningSearch& run) {
    const double share = run.request.limits.thinkShare;
    if (share <= 0) return;
    for (;;) {
        if (run.time.Timed()) {
            long long from = run.result.ponderHitTime;
            long long soft = run.time.SoftLimit();
            if (ReadMilliseconds() >= from + static_cast<long long>(share * static_cast<double>(soft - from))) return;
        } else if (run.Mode() != ModePonder) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitStep));
        if (PollInput(run) > 0) return;
    }
}

}  // namespace

int UsableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return std::max(1u, std::thread::hardware_concurrency());
}

void LimitSearchThreads(int threads) { threadLimit = threads; }

SearchResult Think(const Position* position, const SearchRequest& request) {
    // No table loaded while the search runs: a path set meanwhile waits.
    SyzygyInUse heldTables;
    long long now = ReadMilliseconds();
    Position* p = CopyPosition(position);
    int moves[MaxMoves];
    int count = GenRootMoves(p, request, moves);
    // One move to play is played at once; one the tables leave is searched,
    // for the result it keeps.
    const bool forced = count == 1 && request.mode != ModeAnalyze;
    // A root in the Syzygy tables is searched among the moves that keep
    // its result; they reach every search thread as the request's.
    TableCounts rootProbes;
    TableRoot tables = forced ? TableRoot{} : RankRootMoves(p, moves, count, rootProbes);
    SearchRequest kept;
    if (tables.inTables) {
        kept = request;
        kept.limitRootMoves = true;
        kept.rootMoves = tables.moves;
        count = GenRootMoves(p, kept, moves);
    }
    RunningSearch run(tables.inTables ? kept : request, position->ToMove, now);
    run.tables = std::move(tables);
    run.control.tables.hits = static_cast<long long>(rootProbes.hits);
    run.control.tables.probes = static_cast<long long>(rootProbes.probes);
    run.result.ponderHitTime = now;
    if (count == 0 || forced) {
        FreePosition(p);
        run.result.bestMove = count ? moves[0] : 0;
        run.result.mode = run.Mode();
        return std::move(run.result);
    }

    run.result.lines.resize(SearchLines(run.request, count));
    SplitEvalCaches(SearchThreads(run.request));
    GamePhase(p, &run.evaluation);
    tableAge = (tableAge + 1) % 64;
    if (request.reporter) request.reporter->Started();
    StartHelpers(p, run);

    Counter::UseSlot(0);
    UseEvalCacheParts(0);
    SearchData* sd = NewSearchData(p, &run.control, run.evaluation);
    sd->isMaster = true;
    sd->run = &run;
    run.master = sd;
    RootSearch(sd);
    run.result.bestMove = sd->bestMove;
    const bool endedByItself = !run.control.abort;
    StopHelpers(run);
    if (endedByItself) AwaitThinkTime(run);
    FreeSearchData(sd);
    FreePosition(p);
    ForgetFinishedIterations();
    run.result.mode = run.Mode();
    return std::move(run.result);
}

void StartHelpers(const Position* p, RunningSearch& run) {
    if (helperThreads) StopHelpers(run);
    const int threads = SearchThreads(run.request);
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
        SearchData* sd = NewSearchData(CopyPosition(p), &run.control, run.evaluation);
        sd->run = &run;
        try {
            // Helper k counts in slot k: helpers are new threads at every
            // search, and slots handed out in turn would come round to
            // another search thread's.
            helperThreads[helperCount] = std::thread(
                [sd](int slot) {
                    Counter::UseSlot(slot);
                    UseEvalCacheParts(slot);
                    RootSearch(sd);
                },
                helperCount + 1);
            helperCount++;
        } catch (const std::system_error&) {
            // No thread for this helper: the others search without it.
            FreePosition(sd->position);
            FreeSearchData(sd);
        }
    }
    if (!helperCount) ShareTable(false);
}

void StopHelpers(RunningSearch& run) {
    if (!helperThreads) return;
    run.Stop();
    for (int i = 0; i < helperCount; i++) helperThreads[i].join();
    ShareTable(false);
    delete[] helperThreads;
    helperThreads = nullptr;
    helperCount = 0;
}
