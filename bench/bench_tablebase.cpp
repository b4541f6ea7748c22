// The cost of the endgame tables and what they save the search: a probe of
// each format on positions both hold, the ranking of root moves, and
// fixed-depth searches of endings of four and five men with neither table,
// Syzygy, Gaviota, or both (Syzygy of up to four men, Gaviota of three).
//
//   build/bench_tablebase                        all of it
//   build/bench_tablebase --benchmark_filter=Ending
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/output.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "search/signature.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/recognizers.h"
#include "tablebase/lookup.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"
#include "tests/board_text.h"

namespace {

constexpr const char* SyzygyDirectory = KIV_SOURCE_DIR "/data/syzygy";
constexpr const char* GaviotaDirectory = "/usr/share/gaviotatb/gtb4";

// Which tables a run has.
enum Tables { NoTables, SyzygyOnly, GaviotaOnly, BothTables };

void UseTables(int tables) {
    verbosity = 0;
    LoadSyzygy(tables == SyzygyOnly || tables == BothTables ? SyzygyDirectory : "");
    TbInitialize(tables == GaviotaOnly || tables == BothTables ? GaviotaDirectory : "");
}

// Legal random positions of the kings and the pieces (FEN letters, White's
// capitals), either side to move.
std::vector<Position*> RandomPositions(const std::vector<std::string>& materials, int each) {
    std::mt19937 random(27);
    std::vector<Position*> positions;
    for (const std::string& pieces : materials)
        for (int made = 0; made < each;) {
            char board[64] = {};
            std::string men = "Kk" + pieces;
            bool placed = true;
            for (char man : men) {
                int sq = static_cast<int>(random() % 64);
                bool pawn = man == 'P' || man == 'p';
                if (board[sq] || (pawn && (sq < 8 || sq >= 56))) placed = false;
                board[sq] = man;
            }
            if (!placed) continue;
            std::string fen;
            for (int rank = 7; rank >= 0; rank--) {
                for (int file = 0; file < 8; file++) {
                    char c = board[rank * 8 + file];
                    if (c) fen += c;
                    else if (!fen.empty() && fen.back() >= '1' && fen.back() <= '7') fen.back()++;
                    else fen += '1';
                }
                if (rank) fen += '/';
            }
            int side = made % 2;
            fen += side ? " b - -" : " w - -";
            Position* p = NewPosition(fen.c_str());
            if (InCheck(p, side ^ 1)) {
                FreePosition(p);
                continue;
            }
            positions.push_back(p);
            made++;
        }
    return positions;
}

const std::vector<Position*>& ThreeMen() {
    static const std::vector<Position*> positions = RandomPositions({"Q", "R", "P", "q", "r", "p"}, 2000);
    return positions;
}

const std::vector<Position*>& FourMen() {
    static const std::vector<Position*> positions =
        RandomPositions({"QR", "QP", "RB", "RN", "RP", "BN", "BP", "PP", "Qr", "Qp", "Rb", "Rn", "Rp", "Bn", "Pp"}, 400);
    return positions;
}

// Win/draw/loss probes of Syzygy, distance-to-mate probes of Gaviota, per
// call, on the same positions.
void BM_ProbeSyzygyWdl(benchmark::State& state) {
    UseTables(SyzygyOnly);
    const std::vector<Position*>& positions = state.range(0) == 3 ? ThreeMen() : FourMen();
    long long found = 0;
    int wdl;
    for (auto _ : state)
        for (Position* p : positions) found += ProbeSyzygyWdl(p, &wdl);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(positions.size()));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProbeSyzygyWdl)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_ProbeGaviota(benchmark::State& state) {
    UseTables(GaviotaOnly);
    long long found = 0;
    int score;
    TableCounts counts;
    for (auto _ : state)
        for (Position* p : ThreeMen()) found += TbProbe(p, &score, 0, counts);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(ThreeMen().size()));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProbeGaviota)->Unit(benchmark::kMicrosecond);

// The same on a stream of positions too many for any cache to hold (the
// kit's value cache keeps 256k of Gaviota's): each set up from its FEN and
// probed once; range(0) 0 sets them up only, to take from the others.
void BM_ProbeStream(benchmark::State& state) {
    static const std::vector<std::string> fens = [] {
        std::vector<std::string> made;
        std::mt19937 random(2727);
        const char* pieces = "QRPqrp";
        while (made.size() < 300000) {
            int squares[3] = {static_cast<int>(random() % 64), static_cast<int>(random() % 64),
                              static_cast<int>(random() % 64)};
            char piece = pieces[random() % 6];
            if (squares[0] == squares[1] || squares[0] == squares[2] || squares[1] == squares[2]) continue;
            if ((piece == 'P' || piece == 'p') && (squares[2] < 8 || squares[2] >= 56)) continue;
            char board[64] = {};
            board[squares[0]] = 'K';
            board[squares[1]] = 'k';
            board[squares[2]] = piece;
            made.push_back(PlacementFen(board) + (made.size() % 2 ? " b - -" : " w - -"));
        }
        return made;
    }();
    const int format = static_cast<int>(state.range(0));
    UseTables(format == 1 ? SyzygyOnly : format == 2 ? GaviotaOnly : NoTables);
    long long found = 0;
    int value;
    TableCounts counts;
    for (auto _ : state)
        for (const std::string& fen : fens) {
            Position* p = NewPosition(fen.c_str());
            if (!InCheck(p, p->ToMove ^ 1))
                found += format == 1 ? ProbeSyzygyWdl(p, &value) : format == 2 ? TbProbe(p, &value, 0, counts) : 0;
            FreePosition(p);
        }
    state.counters["ns/position"] = benchmark::Counter(static_cast<double>(fens.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["found"] = static_cast<double>(found);
    UseTables(NoTables);
}
BENCHMARK(BM_ProbeStream)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The distance to zeroing of a position (a probe of every move), and the
// ranking of a root's moves.
void BM_ProbeSyzygyDtz(benchmark::State& state) {
    UseTables(SyzygyOnly);
    int dtz;
    for (auto _ : state)
        for (Position* p : FourMen()) ProbeSyzygyDtz(p, &dtz);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(FourMen().size()));
}
BENCHMARK(BM_ProbeSyzygyDtz)->Unit(benchmark::kMillisecond);

void BM_RankRootMoves(benchmark::State& state) {
    UseTables(SyzygyOnly);
    int moves[MaxMoves];
    TableCounts counts;
    for (auto _ : state)
        for (Position* p : FourMen()) RankRootMoves(p, moves, GenLegal(p, moves), SyzygySettings{}, counts);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(FourMen().size()));
}
BENCHMARK(BM_RankRootMoves)->Unit(benchmark::kMillisecond);

// Endings as games reach them: of four men (the root in the Syzygy tables)
// and of five (a capture away from them).
constexpr const char* Endings[2][6] = {
    {"3k4/8/8/8/8/8/2r5/4K1Q1 w - -", "8/8/4k3/8/8/2b5/8/R3K3 w - -", "8/8/4k3/3n4/8/8/8/4K2R w - -",
     "8/8/8/4k3/8/8/8/2B1K1N1 w - -", "8/8/4k3/4p3/8/3P4/3K4/8 w - -", "8/8/4k3/8/4P3/8/8/R3K3 w - -"},
    {"8/8/4k3/8/4P3/8/r7/R3K3 w - -", "8/8/4k3/4p3/8/2r5/8/4K2Q w - -", "8/8/4k3/4p3/8/2b5/8/R3K3 w - -",
     "8/8/4k3/4n3/4P3/8/8/2B1K3 w - -", "8/8/4k3/4p3/3PP3/8/8/4K3 w - -", "8/4k3/8/3pP3/8/8/1R6/4K3 w - d6"},
};

// Searches of the endings of range(0) men to depth range(1) with the
// tables of range(2): nodes, table hits, and time per node.
void BM_EndingSearch(benchmark::State& state) {
    const int men = static_cast<int>(state.range(0)), depth = static_cast<int>(state.range(1));
    UseTables(static_cast<int>(state.range(2)));
    InitRecognizers();
    Searcher searcher;
    searcher.evalCaches.AllocatePawnHash(15);
    searcher.evalCaches.AllocateEvalCache(15);
    long long nodes = 0, hits = 0;
    for (auto _ : state)
        for (const char* fen : Endings[men - 4]) {
            const SearchStatistics s = SearchToDepth(searcher, fen, depth, 1);
            nodes += s.nodes;
            hits += s.tbHits;
        }
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
    state.counters["tbhits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(nodes),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    UseTables(NoTables);
}
BENCHMARK(BM_EndingSearch)
    ->ArgsProduct({{4, 5}, {14}, {NoTables, SyzygyOnly, GaviotaOnly, BothTables}})
    ->ArgNames({"men", "depth", "tables"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InitHashKeys();
    verbosity = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
