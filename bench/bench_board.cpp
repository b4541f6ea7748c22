// Board speed: make/unmake, legal move generation and perft.
#include "bench_main.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"

namespace {

constexpr const char* Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// The move list is made once, outside the timed loop, so only making and unmaking is measured. It
// is pseudo-legal, so moves that leave the king in check may be among those timed.
void MakeUnmakeAll(benchmark::State& state) {
    Position* p = NewPosition(Kiwipete);
    int moves[MaxMoves];
    int count = GenPseudoLegal(moves, p);
    for (auto _ : state)
        for (int i = 0; i < count; i++) {
            MakeMove(p, moves[i]);
            // Each move is taken back before the next, because the list belongs to the starting
            // position.
            UnmakeMove(p, moves[i]);
        }
    // An item is one make/unmake pair: 10 iterations over 40 moves count as 400.
    state.SetItemsProcessed(state.iterations() * count);
    FreePosition(p);
}
BENCHMARK(MakeUnmakeAll);

void GenLegalKiwipete(benchmark::State& state) {
    Position* p = NewPosition(Kiwipete);
    int moves[MaxMoves];
    // DoNotOptimize keeps the result in use, so the call is not removed; an item here is a whole
    // generation, not a move.
    for (auto _ : state) benchmark::DoNotOptimize(GenLegal(p, moves));
    state.SetItemsProcessed(state.iterations());
    FreePosition(p);
}
BENCHMARK(GenLegalKiwipete);

void PerftLeaves(benchmark::State& state, const char* fen, int depth, uint64_t expected) {
    Position* p = NewPosition(fen);
    uint64_t leaves = 0;
    for (auto _ : state) leaves = Perft(p, depth);
    // The check comes after timing, and a wrong count turns the run into an error, so a faster but
    // incorrect generator cannot pass as a gain.
    if (leaves != expected) state.SkipWithError("wrong perft count");
    // leaves holds the last run's count only; multiplying works because each iteration walks the
    // same tree.
    state.SetItemsProcessed(state.iterations() * leaves);
    state.counters["leaves"] = static_cast<double>(leaves);
    FreePosition(p);
}

// Full published depths (minutes in all); filter with --benchmark_filter.
BENCHMARK_CAPTURE(PerftLeaves, Initial6, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324)
    ->Unit(benchmark::kSecond)->Iterations(1);
// Iterations(1) keeps the library from repeating a long walk to steady its timing.
BENCHMARK_CAPTURE(PerftLeaves, Kiwipete5, Kiwipete, 5, 193690690)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PerftLeaves, Position3_6, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083)
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PerftLeaves, Position4_5, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 5,
                  15833292)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PerftLeaves, Position5_5, "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 5, 89941194)
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PerftLeaves, Position6_5,
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 5, 164075551)
    ->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// RunBenchmarks fills the hash keys before a benchmark sets up its position.
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
