// Kiv: start-up in its fixed order, then the main loop.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/clock.h"
#include "board/keys.h"
#include "book/learning.h"
#include "eval/recognizers.h"
#include "eval/score.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "frontend/mainloop.h"
#include "base/output.h"
#include "base/version.h"
#include "frontend/engine.h"
#include "search/driver.h"
#include "search/search.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

void PrintBanner(const Engine& engine) {
    Print(0, "\n");
    Print(0, "    %s, a chess engine\n", EngineName);
    Print(0, "    Multiprocessor support (%d CPUs).\n\n", engine.threads);
    Print(0, "    %s\n", ScoreVersion);
    Print(0, "    %s\n\n", SearchVersion);
}

}  // namespace

int main(int argc, char** argv) {
    AnswerInfoOptions(argc, argv);
    // "kiv bench": the testers' bench alone, without settings, log or tables
    // of the directory it runs in, so that every machine counts the same.
    if (argc == 2 && strcmp(argv[1], "bench") == 0) {
        InitHashKeys();
        RunBench();
        return 0;
    }
    setvbuf(stdin, nullptr, _IONBF, 0);
    // A reader that went away must not end the process mid-write.
    signal(SIGPIPE, SIG_IGN);
    OpenLogFile();
    // The geometry tables are compile-time constants; the keys are drawn here.
    InitHashKeys();
    // On a pipe an interface may be talking, and the console's start-up
    // text (the settings' messages included) is no protocol: it waits for
    // the first line to tell (the main loop shows it unless that line is
    // xboard or uci; the log has it anyway).
    if (!isatty(STDIN_FILENO)) HoldOutput();
    Engine engine;
    ReadConfigFile(engine);
    ReadCommandLine(engine, argc, argv);
    PrintBanner(engine);
    // However many threads the settings ask for, the search runs no more
    // than the processors it may have (30 threads on 15 took 1.17× the time
    // of 15, 45 threads up to 2.2×).
    const int processors = UsableProcessors();
    engine.searcher.threadLimit = processors;
    if (engine.threads > processors) Print(0, "    Threads: %d, the processors Kiv may run on here.\n\n", processors);
    AllocateHashTables(engine);
    TbInitialize(engine.tbPath);
    if (!engine.syzygyPath.empty()) LoadSyzygy(engine.syzygyPath);
    InitRecognizers();
    LearnFromSaveFiles(engine.databases);
    Print(0, "\n");
    SeedRandom(ReadClock());
    MainLoop(engine);
    return 0;
}
