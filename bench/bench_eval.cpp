// Evaluations and mate-threat tests per second on the Win At Chess
// positions: with the evaluation cache missing (pawn hash cold and warm),
// hitting, and bypassed altogether.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "eval/caches.h"
#include "eval/pawns.h"
#include "eval/recognizers.h"
#include "eval/score.h"
#include "base/output.h"
#include "search/matethreat.h"

namespace {

// The positions of the suite (board, side, castling, en passant only), from
// the shared data beside the main checkout or at its usual place.
std::vector<Position*> LoadPositions() {
    std::vector<Position*> positions;
    std::ifstream file(KIV_SOURCE_DIR "/../shared/data/epd/wac.epd");
    if (!file) file.open("/work/shared/data/epd/wac.epd");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string board, side, castle, passant;
        if (fields >> board >> side >> castle >> passant)
            positions.push_back(NewPosition((board + " " + side + " " + castle + " " + passant).c_str()));
    }
    return positions;
}

// The caches, and the evaluation set up for the first position with them,
// as for a search of it.
EvalCaches caches;
Evaluator evaluator{.caches = &caches};

const std::vector<Position*>& Positions() {
    static const std::vector<Position*> positions = [] {
        InitHashKeys();
        InitRecognizers();
        verbosity = 0;
        std::vector<Position*> loaded = LoadPositions();
        if (!loaded.empty()) GamePhase(loaded.front(), &evaluator);
        return loaded;
    }();
    return positions;
}

// Evaluates the positions round after round with caches of the given sizes.
void RunEvaluate(benchmark::State& state, int evalBits, int pawnBits) {
    const std::vector<Position*>& positions = Positions();
    if (positions.empty()) {
        state.SkipWithError("wac.epd not found");
        return;
    }
    caches.AllocateEvalCache(evalBits);
    caches.AllocatePawnHash(pawnBits);
    GamePhase(positions.front(), &evaluator);
    for (Position* p : positions) Evaluate(p, evaluator);  // warm what the sizes let stay warm
    Counter& evalHits = caches.evaluations.hits;
    Counter& evalProbes = caches.evaluations.probes;
    Counter& pawnHits = caches.pawns.hits;
    Counter& pawnProbes = caches.pawns.probes;
    evalHits = 0;
    evalProbes = 0;
    pawnHits = 0;
    pawnProbes = 0;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Evaluate(positions[i], evaluator));
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["evalHit%"] = evalProbes ? 100.0 * evalHits / evalProbes : 0;
    state.counters["pawnHit%"] = pawnProbes ? 100.0 * pawnHits / pawnProbes : 0;
}

// Two-slot evaluation cache: (almost) every call misses it.
void EvaluateMissPawnCold(benchmark::State& state) { RunEvaluate(state, 1, 1); }
void EvaluateMissPawnWarm(benchmark::State& state) { RunEvaluate(state, 1, 16); }
void EvaluateHit(benchmark::State& state) { RunEvaluate(state, 16, 16); }

void EvaluateBypassingCaches(benchmark::State& state) {
    const std::vector<Position*>& positions = Positions();
    if (positions.empty()) {
        state.SkipWithError("wac.epd not found");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateWithoutCaches(positions[i], evaluator));
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void MateThreatBothSides(benchmark::State& state) {
    const std::vector<Position*>& positions = Positions();
    size_t i = 0;
    for (auto _ : state) {
        if (positions.empty()) break;
        benchmark::DoNotOptimize(MateThreat(positions[i], White) + MateThreat(positions[i], Black));
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(2 * state.iterations());
}

}  // namespace

BENCHMARK(EvaluateMissPawnCold);
BENCHMARK(EvaluateMissPawnWarm);
BENCHMARK(EvaluateHit);
BENCHMARK(EvaluateBypassingCaches);
BENCHMARK(MateThreatBothSides);
BENCHMARK_MAIN();
