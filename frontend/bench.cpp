#include "frontend/bench.h"

#include "base/output.h"
#include "frontend/config.h"
#include "frontend/engine.h"
#include "search/signature.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

// The searches' nodes and their time, for the last line.
struct BenchCount {
    long long nodes = 0;
    double seconds = 0;
};

BenchCount SearchSignature() {
    BenchCount count;
    // The searches' own chatter (the game phase, the statistics) is no part of
    // the bench's output.
    int shown = verbosity;
    verbosity = 0;
    count.nodes = SignatureNodes(SignatureDepth, [&](long long nodes, double seconds, const char* fen) {
        Send("%12lld nodes  %s\n", nodes, fen);
        count.seconds += seconds;
    });
    verbosity = shown;
    return count;
}

void SendTotal(const BenchCount& count) {
    long long nps = count.seconds > 0 ? static_cast<long long>(count.nodes / count.seconds) : 0;
    Send("%lld nodes %lld nps\n", count.nodes, nps);
}

}  // namespace

long long RunBench() {
    BenchCount count = SearchSignature();
    SendTotal(count);
    return count.nodes;
}

void HandleBench(Engine& engine, char*) {
    // The signature is that of a search without tablebases.
    TbInitialize("");
    LoadSyzygy("");
    BenchCount count = SearchSignature();
    TbInitialize(engine.tbPath);
    if (!engine.syzygyPath.empty()) LoadSyzygy(engine.syzygyPath);
    SendTotal(count);
}
