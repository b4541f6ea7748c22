#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "eval/caches.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "eval_fixtures.h"
#include "base/output.h"
#include "random_games.h"

namespace {

struct Expected {
    int evaluation;
    int pawnScore;
    PawnInfo pawnInfo;
};

// Several threads evaluate the same positions through the shared caches at
// once, each in its own order; every answer equals the one-thread value.
// Small tables keep the threads fighting over the same slots.
TEST(EvaluationThreads, SharedCachesGiveTheOneThreadValues) {
    verbosity = 0;
    std::vector<PositionPtr> positions;
    for (uint64_t seed = 1; seed <= 12; seed++)
        RandomGame(seed, 150, [&](Position* p, int) { positions.push_back(MakePosition(FenOf(p))); });
    ASSERT_GT(positions.size(), 1000u);

    EvalCaches caches;
    caches.AllocateEvalCache(8);
    caches.AllocatePawnHash(6);
    PositionPtr rootPosition = MakePosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Evaluator root{.caches = &caches};
    GamePhase(rootPosition.get(), &root);
    std::vector<Expected> expected(positions.size());
    for (size_t i = 0; i < positions.size(); i++) {
        Evaluator e = root;
        expected[i].evaluation = EvaluateWithoutCaches(positions[i].get(), e);
        expected[i].pawnScore = ComputePawnStructure(positions[i].get(), e, &expected[i].pawnInfo);
    }

    constexpr int Threads = 8, Rounds = 3;
    std::vector<int> mismatches(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; t++)
        threads.emplace_back([&, t] {
            // Each thread evaluates with a set-up of its own, as search threads do.
            Evaluator e = root;
            const size_t n = positions.size();
            for (int round = 0; round < Rounds; round++)
                for (size_t k = 0; k < n; k++) {
                    // Thread t walks with stride 2t + 1 from its own start.
                    const size_t i = (k * (2 * t + 1) + t * 97 + round) % n;
                    PawnInfo info;
                    const int pawnScore = PawnStructure(positions[i].get(), e, &info);
                    if (pawnScore != expected[i].pawnScore ||
                        std::memcmp(&info, &expected[i].pawnInfo, sizeof info) != 0)
                        mismatches[t]++;
                    if (Evaluate(positions[i].get(), e) != expected[i].evaluation) mismatches[t]++;
                }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_GT(caches.evaluations.hits, 0);
    EXPECT_GT(caches.pawns.hits, 0);
}

// With helpers each search thread evaluates in parts of both caches of its
// own: what one thread stored is not found by another, and is by itself.
// Undivided, each cache is one for all.
TEST(EvaluationThreads, SearchThreadsKeepTheirOwnPartsOfTheCaches) {
    verbosity = 0;
    EvalCaches caches;
    caches.AllocateEvalCache(15);
    caches.AllocatePawnHash(15);
    PositionPtr p = MakePosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    // The hits of two evaluations (pawn structures) after a helper's one.
    Evaluator e{.caches = &caches};
    const auto hitsAfterHelper = [&](int threads, auto evaluate, const Counter& hits) {
        caches.Split(threads);
        GamePhase(p.get(), &e);
        std::thread helper([&] {
            e.cachePart = 1;
            evaluate();
        });
        helper.join();
        e.cachePart = 0;
        const long long before = hits;
        evaluate();
        evaluate();
        return hits - before;
    };
    const auto evaluation = [&] { Evaluate(p.get(), e); };
    const auto pawns = [&] {
        PawnInfo info;
        PawnStructure(p.get(), e, &info);
    };
    EXPECT_EQ(hitsAfterHelper(4, evaluation, caches.evaluations.hits), 1);
    EXPECT_EQ(hitsAfterHelper(1, evaluation, caches.evaluations.hits), 2);
    EXPECT_EQ(hitsAfterHelper(4, pawns, caches.pawns.hits), 1);
    EXPECT_EQ(hitsAfterHelper(1, pawns, caches.pawns.hits), 2);
}

}  // namespace
