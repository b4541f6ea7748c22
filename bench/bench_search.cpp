// Search benchmarks. Without arguments: Google Benchmark runs of a fixed-
// depth search. With a command:
//   signature        node count of a fixed set of fixed-depth searches (one
//                    thread); any change in what the search does changes it
//   nps              nodes per second on one thread, fixed middlegames
//   smp [threads] [depth] [nomarks] [only] [file]  time to a fixed depth on
//                    1, 2, 4 ... threads (nomarks: helpers do not mark the nodes
//                    they search; only: on the given number of threads alone;
//                    file: the positions of an EPD file instead of the five
//                    middlegames)
//   wac [seconds] [file]  Win At Chess positions solved at a fixed time
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "eval/recognizers.h"
#include "base/output.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/signature.h"

namespace {

const char* const MiddlegamePositions[] = {
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -",
    "r2q1rk1/pp1bbppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - -",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/R4R1K w - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
};

void Quiet() { verbosity = 0; }

// The tables of the benchmark's searches: the evaluation caches as the
// program sizes them by default, the transposition table as each search sets it.
Searcher& BenchSearcher() {
    static Searcher searcher;
    return searcher;
}

int Signature(int depth) {
    long long total =
        SignatureNodes(depth, [](long long nodes, double, const char* fen) { printf("%12lld  %s\n", nodes, fen); });
    printf("Signature: %lld nodes\n", total);
    return 0;
}

int NodesPerSecond() {
    long long nodes = 0;
    double seconds = 0;
    for (const char* fen : MiddlegamePositions) {
        double s;
        long long n = SearchToDepth(BenchSearcher(), fen, 10, 1, &s).nodes;
        printf("%12lld nodes %7.2f s %10.0f nodes/s  %s\n", n, s, n / s, fen);
        nodes += n;
        seconds += s;
    }
    printf("Total: %lld nodes in %.2f s = %.0f nodes/s\n", nodes, seconds, nodes / seconds);
    return 0;
}

// The positions of an EPD file (its lines' first four fields) in place of
// the given ones; false, and said, when the file cannot be read or holds none.
bool ReadPositions(const char* file, std::vector<std::string>* positions) {
    std::ifstream in(file);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) {
        size_t end = 0;
        for (int field = 0; field < 4 && end != std::string::npos; field++)
            end = line.find(' ', line.find_first_not_of(' ', end));
        if (!line.empty()) read.push_back(line.substr(0, end));
    }
    if (read.empty()) {
        fprintf(stderr, "no positions in %s\n", file);
        return false;
    }
    *positions = read;
    return true;
}

// Processor seconds the process has used, all threads together.
double ProcessSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Time to depth on 1, 2, 4 ... threads and on maxThreads, with the nodes
// searched (their growth is the search overhead of the helpers), the
// processors the threads got (on a busy machine fewer than the threads) and
// the nodes per processor second (what a thread does while it runs).
int TimeToDepth(int maxThreads, int depth, bool only, const std::vector<std::string>& positions) {
    double base = 0;
    long long baseNodes = 0;
    for (int threads = only ? maxThreads : 1; threads <= maxThreads; threads = threads * 2 > maxThreads && threads < maxThreads ? maxThreads : threads * 2) {
        double total = 0;
        long long nodes = 0;
        double processorStart = ProcessSeconds();
        for (const std::string& fen : positions) {
            double s;
            nodes += SearchToDepth(BenchSearcher(), fen.c_str(), depth, threads, &s).nodes;
            total += s;
        }
        double processor = ProcessSeconds() - processorStart;
        if (threads == 1) {
            base = total;
            baseNodes = nodes;
        }
        if (base > 0)
            printf("%d threads: %.2f s to depth %d, speedup %.2f, nodes %.2f x, ", threads, total, depth, base / total,
                   double(nodes) / baseNodes);
        else
            printf("%d threads: %.2f s to depth %d, %lld nodes, ", threads, total, depth, nodes);
        printf("%.0f nodes/s per thread, %.2f processors, %.0f nodes per processor second\n", nodes / total / threads,
               processor / total, nodes / processor);
        fflush(stdout);
    }
    return 0;
}

// An EPD test: the move found at a fixed time must be one of the "bm" moves
// and none of the "am" moves.
int WinAtChess(int seconds, const char* file) {
    std::ifstream in(file);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    SearchRequest request;
    request.clock.SetFixedTime(seconds * 1000LL);
    request.searcher = &BenchSearcher();
    request.searcher->transTable.Allocate(20);
    int solved = 0, total = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        EpdMoves wanted;
        Position* p = NewPosition(line.c_str(), false, &wanted);
        int move = Think(p, request).bestMove;
        bool ok = wanted.best[0] != 0 || wanted.avoid[0] != 0;
        bool listed = false;
        for (int i = 0; wanted.best[i]; i++) listed |= wanted.best[i] == move;
        if (wanted.best[0] && !listed) ok = false;
        for (int i = 0; wanted.avoid[i]; i++)
            if (wanted.avoid[i] == move) ok = false;
        total++;
        solved += ok;
        if (!ok) printf("not solved: %s\n", line.c_str());
        fflush(stdout);
        FreePosition(p);
    }
    printf("Solved %d of %d at %d s per position\n", solved, total, seconds);
    return 0;
}

void BM_FixedDepthSearch(benchmark::State& state) {
    Quiet();
    long long nodes = 0;
    for (auto _ : state)
        for (const char* fen : MiddlegamePositions)
            nodes += SearchToDepth(BenchSearcher(), fen, static_cast<int>(state.range(0)), 1).nodes;
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedDepthSearch)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InitHashKeys();
    InitRecognizers();
    Quiet();
    BenchSearcher().evalCaches.AllocatePawnHash(15);
    BenchSearcher().evalCaches.AllocateEvalCache(15);
    if (argc > 1 && strcmp(argv[1], "signature") == 0) return Signature(argc > 2 ? atoi(argv[2]) : SignatureDepth);
    if (argc > 1 && strcmp(argv[1], "nps") == 0) return NodesPerSecond();
    if (argc > 1 && strcmp(argv[1], "smp") == 0) {
        bool only = false;
        std::vector<std::string> positions(std::begin(MiddlegamePositions), std::end(MiddlegamePositions));
        for (int i = 4; i < argc; i++) {
            if (strcmp(argv[i], "nomarks") == 0)
                BenchSearcher().transTable.busyMarks = false;
            else if (strcmp(argv[i], "only") == 0)
                only = true;
            else if (!ReadPositions(argv[i], &positions))
                return 1;
        }
        return TimeToDepth(argc > 2 ? atoi(argv[2]) : 8, argc > 3 ? atoi(argv[3]) : 11, only, positions);
    }
    if (argc > 1 && strcmp(argv[1], "wac") == 0)
        return WinAtChess(argc > 2 ? atoi(argv[2]) : 1, argc > 3 ? argv[3] : KIV_SOURCE_DIR "/../shared/data/epd/wac.epd");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
