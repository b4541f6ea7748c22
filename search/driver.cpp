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
#include "search/rootmoves.h"
#include "search/running.h"
#include "search/search.h"
#include "search/searcher.h"
#include "tablebase/lookup.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

// The threads a search of request runs: as many as it asks, but no more
// than its searcher's limit.
int SearchThreads(const SearchRequest& request) {
    const int limit = request.searcher->threadLimit;
    return limit > 0 ? std::min(request.threads, limit) : request.threads;
}

// How the threads of run ask the Syzygy tables: as the request says, unless
// the root's ranking leaves nothing for them to ask.
const SyzygySettings* SyzygyOfThreads(const RunningSearch& run) {
    return run.tables.syzygyInSearch ? &run.request.syzygy : nullptr;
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
    TableRoot tables = forced ? TableRoot{} : RankRootMoves(p, moves, count, request.syzygy, rootProbes);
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

    Searcher& searcher = *request.searcher;
    run.result.lines.resize(SearchLines(run.request, count));
    searcher.evalCaches.Split(SearchThreads(run.request));
    GamePhase(p, &run.evaluation);
    searcher.transTable.NewSearch();
    if (request.reporter) request.reporter->Started();
    StartHelpers(p, run);

    Counter::UseSlot(0);
    SearchData* sd = NewSearchData(p, &run.control, run.evaluation, &searcher.transTable);
    sd->syzygy = SyzygyOfThreads(run);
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
    run.result.mode = run.Mode();
    return std::move(run.result);
}

void StartHelpers(const Position* p, RunningSearch& run) {
    Searcher& searcher = *run.request.searcher;
    if (searcher.helperThreads) StopHelpers(run);
    const int threads = SearchThreads(run.request);
    if (threads < 2) return;
    int wanted = threads - 1;
    searcher.helperThreads = new (std::nothrow) std::thread[wanted];
    if (!searcher.helperThreads) {
        Print(0, "Cannot allocate memory for helpers.\n");
        Print(0, "Will try to search sequential.\n");
        return;
    }
    int& started = searcher.helperCount;
    started = 0;
    // Before the first helper starts, so that every thread sees the marks.
    searcher.transTable.Share(true);
    for (int i = 0; i < wanted; i++) {
        SearchData* sd = NewSearchData(CopyPosition(p), &run.control, run.evaluation, &searcher.transTable);
        sd->syzygy = SyzygyOfThreads(run);
        sd->run = &run;
        // Helper k counts in slot k and evaluates in part k of the caches:
        // helpers are new threads at every search, and slots handed out in
        // turn would come round to another search thread's.
        const int slot = started + 1;
        sd->eval.cachePart = slot;
        try {
            searcher.helperThreads[started] = std::thread([sd, slot] {
                Counter::UseSlot(slot);
                RootSearch(sd);
            });
            started++;
        } catch (const std::system_error&) {
            // No thread for this helper: the others search without it.
            FreePosition(sd->position);
            FreeSearchData(sd);
        }
    }
    if (!started) searcher.transTable.Share(false);
}

void StopHelpers(RunningSearch& run) {
    Searcher& searcher = *run.request.searcher;
    if (!searcher.helperThreads) return;
    run.Stop();
    for (int i = 0; i < searcher.helperCount; i++) searcher.helperThreads[i].join();
    searcher.transTable.Share(false);
    delete[] searcher.helperThreads;
    searcher.helperThreads = nullptr;
    searcher.helperCount = 0;
}
