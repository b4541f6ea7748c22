// Book speed: building the book from the shared master games (with the ECO
// database present, so the opening-phase rule applies), and choosing a book
// move in the initial position with that book. Runs in a scratch directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bench_main.h"
#include "book/bookbuild.h"
#include "book/bookprobe.h"
#include "book/learning.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "records/eco.h"
#include "records/pgnread.h"

namespace {

const std::string EcoText = KIV_SOURCE_DIR "/data/eco.txt";

// The shared master games: $KIV_DATA/pgn/masters.pgn, else the shared data
// directory beside the repository or beside its worktree directory.
std::string MasterGames() {
    std::string candidates[] = {getenv("KIV_DATA") ? getenv("KIV_DATA") : "", KIV_SOURCE_DIR "/../shared/data",
                                KIV_SOURCE_DIR "/../../shared/data"};
    for (const std::string& dir : candidates) {
        std::string path = dir + "/pgn/masters.pgn";
        if (!dir.empty() && access(path.c_str(), R_OK) == 0) return path;
    }
    return "";
}

// The games of the file the builder counts (a decided or drawn result).
int CountedGames(const char* path) {
    FILE* pgn = fopen(path, "r");
    if (!pgn) return 0;
    ResetPgnReader();
    int games = 0;
    PgnHeader header;
    while (ReadPgnHeader(pgn, &header) == 0)
        games += !strcmp(header.result, "1-0") || !strcmp(header.result, "0-1") || !strcmp(header.result, "1/2-1/2");
    fclose(pgn);
    return games;
}

// A scratch working directory with Eco.db and, once built, the full book.
struct BookDirectory {
    std::string path;
    bool ready = false;
    Databases databases;
    BookDirectory() {
        char pattern[] = "/tmp/kiv_bench_book_XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) return;
        path = pattern;
        verbosity = 0;
        BuildEcoDatabase(databases.eco, EcoText.c_str());
        ready = access("Eco.db", F_OK) == 0;
    }
    ~BookDirectory() {
        if (path.empty() || chdir("/") != 0) return;
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
    }
};

BookDirectory& Directory() {
    static BookDirectory directory;
    return directory;
}

void BuildBookFromMasterGames(benchmark::State& state) {
    std::string games = MasterGames();
    if (!Directory().ready || games.empty()) {
        state.SkipWithError("no ECO text or master games");
        return;
    }
    int counted = CountedGames(games.c_str());
    for (auto _ : state) {
        remove("Book.db");
        BuildBook(Directory().databases, games.c_str(), 9);
    }
    state.counters["games/s"] = benchmark::Counter(double(counted) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BuildBookFromMasterGames)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// With the book handle open, as in play after the first probe.
void ChooseBookMoveInitialPosition(benchmark::State& state) {
    if (!Directory().ready || access("Book.db", F_OK) != 0) {
        state.SkipWithError("no book built");
        return;
    }
    Position* p = NewPosition(InitialFen);
    Databases& databases = Directory().databases;
    ChooseBookMove(databases, p);
    for (auto _ : state) benchmark::DoNotOptimize(ChooseBookMove(databases, p));
    FreePosition(p);
}
BENCHMARK(ChooseBookMoveInitialPosition)->Unit(benchmark::kMicrosecond);

// The first probe of a run also opens (and checks) the book file.
void ChooseBookMoveFirstOfRun(benchmark::State& state) {
    if (!Directory().ready || access("Book.db", F_OK) != 0) {
        state.SkipWithError("no book built");
        return;
    }
    Position* p = NewPosition(InitialFen);
    for (auto _ : state) {
        Databases fresh;
        benchmark::DoNotOptimize(ChooseBookMove(fresh, p));
    }
    FreePosition(p);
}
BENCHMARK(ChooseBookMoveFirstOfRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
