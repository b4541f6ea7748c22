// The search signature: the node count of fixed-depth searches of a fixed
// set of positions on one thread, with fixed table sizes. Nothing but the
// positions decides these trees, so any change in what the search does
// changes the count. Shared by the engine's bench command, the benchmark
// program and the test that guards it.
#pragma once

#include <functional>

#include "search/report.h"
#include "search/searcher.h"

inline constexpr const char* SignaturePositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -",
    "r2q1rk1/pp1bbppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - -",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "8/5pk1/6p1/8/3K4/8/5P2/8 b - -",
    "8/8/4k3/8/2p5/8/B2K4/8 w - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
};

// The depth of the benchmark's signature, and the node count there: a change
// in what the search does changes it, and must be written here on purpose
// (continuous integration holds "kiv bench" to it).
constexpr int SignatureDepth = 8;
constexpr long long BenchSignature = 3077309;

// A search of fen to a fixed iteration with searcher's evaluation caches and
// a fresh transposition table of 2^22 entries on the given threads; its
// statistics (nodes, table hits...), and its time in seconds when asked.
// The searcher's table stays at that size.
SearchStatistics SearchToDepth(Searcher& searcher, const char* fen, int iterations, int threads,
                               double* seconds = nullptr);

// The signature at depth: the recognizers in, tables of its own with the
// evaluation caches at the program's default size (their hits decide how
// the search's positional margin moves), one thread; each position's count
// and its time in seconds go to each when given.
long long SignatureNodes(int depth, const std::function<void(long long nodes, double seconds, const char* fen)>& each = {});
