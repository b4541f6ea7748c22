// Searches on several threads: the same answers as on one, no thread left
// behind, and node counts that repeat exactly on one thread.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/clock.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/alphabeta.h"
#include "search/driver.h"
#include "search/finished.h"
#include "search/report.h"
#include "search/running.h"
#include "search/scores.h"
#include "search/searchdata.h"
#include "search_fixture.h"

namespace {

int CountTasks() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    int count = 0;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') count++;
    closedir(tasks);
    return count;
}

// The threads of the process once a joined thread has also left the
// system's list, which can take a moment after the join returns.
int RunningThreads(int expected) {
    int count = CountTasks();
    for (int i = 0; i < 200 && count > expected; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = CountTasks();
    }
    return count;
}

// The count before a search; a first thread is made and joined so that a
// sanitizer's own background thread is already there.
int ThreadsBefore() {
    std::thread([] {}).join();
    return RunningThreads(1);
}

using SearchThreadTest = SearchFixture;

// The input of a search that must end by itself: it stops the search once
// the deadline has passed, and says so; it shows which search it polls.
struct Watchdog final : SearchInput {
    explicit Watchdog(long long deadline) : deadline(deadline) {}
    int Poll(RunningSearch& search) override {
        run = &search;
        if (ReadMilliseconds() < deadline) return -1;
        fired = true;
        return 1;
    }
    const long long deadline;
    bool fired = false;
    std::atomic<RunningSearch*> run{nullptr};
};

}  // namespace

TEST_F(SearchThreadTest, SameMatesOnEveryThreadCount) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6"},
        {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", "Qc4+"},
        {"rnbqr2k/pppp1Qpp/8/b2NN3/2B1n3/8/PPPP1PPP/R1B1K2R w KQ -", "Qg8+"},
    };
    int before = ThreadsBefore();
    for (int cpus : {1, 2, 4, 8}) {
        request.threads = cpus;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << cpus << " threads, " << c.fen);
            EXPECT_EQ(BestMoveSAN(c.fen), c.move);
            EXPECT_EQ(RunningThreads(before), before);
        }
    }
}

TEST_F(SearchThreadTest, TimedSearchOnFourAndEightThreadsPlaysLegalMoves) {
    SetFixedTime(1);
    const char* fens[] = {
        "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -",
        "8/5pk1/6p1/8/3K4/8/5P2/8 b - -",
    };
    int before = ThreadsBefore();
    for (int cpus : {4, 8}) {
        request.threads = cpus;
        for (const char* fen : fens) {
            SCOPED_TRACE(testing::Message() << cpus << " threads, " << fen);
            Position* p = NewPosition(fen);
            int move = Think(p, request).bestMove;
            int legal[MaxMoves];
            int count = GenLegal(p, legal);
            EXPECT_NE(std::find(legal, legal + count, move), legal + count);
            FreePosition(p);
            EXPECT_EQ(RunningThreads(before), before);
        }
    }
}

TEST_F(SearchThreadTest, StopHelpersWithoutHelpersIsHarmless) {
    int before = ThreadsBefore();
    request.threads = 3;
    Position* p = NewPosition("4k3/8/8/8/8/8/8/4K2R w K -");
    RunningSearch run(request, p->ToMove, ReadMilliseconds());
    StopHelpers(run);
    EXPECT_FALSE(run.control.abort);
    StartHelpers(p, run);
    StopHelpers(run);
    // Stopping the helpers stops everything.
    EXPECT_TRUE(run.control.abort);
    StopHelpers(run);
    FreePosition(p);
    EXPECT_EQ(RunningThreads(before), before);
}

// A limit below the threads a request asks for is the number of threads
// that search; without one every thread asked for runs.
TEST_F(SearchThreadTest, NoMoreThreadsThanTheLimitSearch) {
    int before = ThreadsBefore();
    Position* p = NewPosition("r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -");
    request.threads = 6;
    RunningSearch run(request, p->ToMove, ReadMilliseconds());
    for (int limit : {3, 1, 8, 0}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        engine.searcher.threadLimit = limit;
        run.control.abort = 0;
        StartHelpers(p, run);
        EXPECT_EQ(CountTasks(), before + (limit == 0 ? 6 : std::min(limit, 6)) - 1);
        StopHelpers(run);
        EXPECT_EQ(RunningThreads(before), before);
    }
    FreePosition(p);
}

// The processors are those the process may run on, not those the machine has.
TEST(SearchThreads, UsableProcessorsAreThoseOfTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(UsableProcessors(), CPU_COUNT(&original));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessors(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

// A thread deep in a node that another thread finishes gives its search up
// within a few hundred nodes and returns the other's result. The node here
// is searched to 30 plies, which would take hours; the other thread stores
// its result a moment after the search began.
TEST_F(SearchThreadTest, ANodeAnotherThreadFinishesEndsItsSearchOnThisThread) {
    const char* fen = "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -";
    Position* p = NewPosition(fen);
    const uint64_t key = p->HashKey;
    const int depth = 30 * OnePly;
    // A move for the node in the table, so that it does not deepen
    // internally first: each level of that deepening stores its result for
    // the same position, and one that ended in the few hundred nodes before
    // this thread looks would replace the other thread's.
    engine.searcher.transTable.Store(2 * OnePly, key, -Infinity, Infinity, ParseSAN("a3", p), 0, false, 1);
    engine.searcher.transTable.Share(true);
    NodeSearch node(p, engine.searcher);
    SearchData* sd = node.sd;
    SearchControl& control = node.control;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        engine.searcher.transTable.Store(depth, key, -Infinity, Infinity, 0, 123, false, 1);
    });
    // Ends the test, failed, if the search does not give up.
    std::thread watchdog([&control] {
        for (int i = 0; i < 200 && !control.abort; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        control.abort = 1;
    });
    int score = Search(sd, -Infinity, Infinity, depth, PvNode, false);
    const bool gaveUp = !control.abort;
    control.abort = 1;
    other.join();
    watchdog.join();
    engine.searcher.transTable.Share(false);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(score, 123);
    EXPECT_EQ(sd->ply, 0);
    EXPECT_EQ(sd->unwindPly, MaxPly) << "nothing left to unwind";
    FreePosition(p);
}

// A search thread in an iteration that another thread finishes gives it up
// within a few hundred nodes and takes the other's lines as its own. The
// iteration here is the 30th, which would take hours; the other thread
// offers it a moment after the search began, with a move of its own choice.
TEST_F(SearchThreadTest, AnIterationAnotherThreadFinishesEndsItOnThisThread) {
    const char* fen = "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -";
    Position* p = NewPosition(fen);
    const int offered = ParseSAN("a3", p);
    SetFixedTime(100000);
    request.limits.depth = 30;
    // Ends the test, failed, if the search does not give up; shows the other
    // thread the search.
    Watchdog watchdog(ReadMilliseconds() + 10000);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        while (!watchdog.run) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FinishedIteration finished{};
        finished.iteration = 30;
        finished.moves[0] = offered;
        finished.scores[0] = 4321;
        watchdog.run.load()->control.finished.Offer(finished);
    });
    request.input = &watchdog;
    const SearchResult result = Think(p, request);
    other.join();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(result.bestMove, offered);
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines[0].moves[0], offered);
    EXPECT_EQ(result.lines[0].score, 4321);
    EXPECT_EQ(result.lines[0].depth, 30);
    FreePosition(p);
}

// Of two moves that score the same, a search keeps the one it tried first,
// so that the threads' order of the next iteration is one thread's. A move
// put off because another thread searched it is scored after the others,
// and when it ties the best it still becomes the best if it came first.
// Here Ra8 and Rb8 both mate, after a king move that the table tries first.
TEST_F(SearchThreadTest, APutOffMoveThatTiesTheBestAndComesFirstStaysTheBest) {
    Position* p = NewPosition("7k/6pp/8/8/8/8/1R6/R5K1 w - -");
    const uint64_t key = p->HashKey;
    const int depth = 2 * OnePly;
    const int mates[2] = {ParseSAN("Ra8", p), ParseSAN("Rb8", p)};
    // The node's best move after a search on one thread, or with the child
    // after putOff marked as searched by another thread.
    auto bestMove = [&](int putOff) {
        engine.searcher.transTable.Clear();
        engine.searcher.transTable.Store(OnePly, key, -Infinity, Infinity, ParseSAN("Kf1", p), 0, false, 1);
        engine.searcher.transTable.Share(putOff != 0);
        if (putOff) {
            MakeMove(p, putOff);
            int move, score;
            bool threat, marked;
            engine.searcher.transTable.Probe(depth, p->HashKey, 2, false, &move, &threat, &score, &marked);
            UnmakeMove(p, putOff);
            EXPECT_TRUE(marked);
        }
        NodeSearch node(p, engine.searcher);
        SearchData* sd = node.sd;
        sd->iteration = 10;
        int score = Search(sd, -Infinity, Infinity, depth, PvNode, false);
        EXPECT_EQ(score, Infinity - 2);
        engine.searcher.transTable.Share(false);
        int move = 0, stored;
        bool threat;
        engine.searcher.transTable.Probe(depth, key, 1, false, &move, &threat, &stored);
        return move;
    };
    const int first = bestMove(0);
    ASSERT_TRUE(first == mates[0] || first == mates[1]);
    EXPECT_EQ(bestMove(first), first);
    FreePosition(p);
}

// With one thread and a fixed depth nothing but the position decides the
// tree, so the node counts repeat to the node.
TEST(SearchDeterminism, NodeCountsRepeatExactly) {
    const char* fens[] = {
        "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -",
        "8/5pk1/6p1/8/3K4/8/5P2/8 b - -",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    };
    verbosity = 0;
    Searcher searcher;
    searcher.evalCaches.AllocatePawnHash(15);
    searcher.evalCaches.AllocateEvalCache(15);
    SearchRequest request;
    request.clock.SetFixedTime(100000000);
    request.limits.depth = 7;
    request.searcher = &searcher;
    long long counts[2][3];
    for (auto& run : counts) {
        for (int i = 0; i < 3; i++) {
            searcher.transTable.Allocate(16);
            searcher.transTable.age = 0;
            Position* p = NewPosition(fens[i]);
            run[i] = Think(p, request).statistics.nodes;
            FreePosition(p);
        }
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_GT(counts[0][i], 1000);
        EXPECT_EQ(counts[0][i], counts[1][i]) << fens[i];
    }
}

// Search threads count in slots of their own however many threads came and
// went before: a thread that shared another's slot would lose increments
// (each is a load and a store), so the totals come out exact only if the
// slots differ. The threads made first take the slots handed out in turn,
// so that the next one given none would share slot 0 with the first.
TEST(SearchCounters, SearchThreadsNeverShareASlot) {
    Counter counter;
    constexpr int Increments = 10000000;
    for (int i = 0; i < 31; i++) std::thread([&counter] { ++counter; }).join();
    counter = 0;
    auto count = [&counter](int slot) {
        Counter::UseSlot(slot);
        for (int i = 0; i < Increments; i++) ++counter;
    };
    std::thread master(count, 0), helper(count, 1);
    master.join();
    helper.join();
    EXPECT_EQ(static_cast<long long>(counter), 2LL * Increments);
}
