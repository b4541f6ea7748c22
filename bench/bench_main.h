// The body of main for the Google Benchmark programs: the keys first.
#pragma once

#include <benchmark/benchmark.h>

#include "board/keys.h"

inline int RunBenchmarks(int argc, char** argv) {
    InitHashKeys();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
