// The evaluation's two caches, which an engine owns and its searches share:
// the pawn hash (pawn-structure scores and summaries by pawn key) and the
// evaluation cache (whole evaluations by position key), with their
// statistics. An Evaluator names them (eval/evaluator.h).
#pragma once

#include "eval/cache.h"
#include "eval/pawns.h"

struct PawnEntry {
    uint32_t check;  // low half of PawnKey
    int32_t score;
    PawnInfo info;
};
static_assert(sizeof(PawnEntry) == 32);

struct EvalEntry {
    uint32_t check;  // low half of HashKey
    int32_t score;
};
static_assert(sizeof(EvalEntry) == 8);

struct EvalCaches {
    Cache<PawnEntry> pawns{"pawn hash"};
    Cache<EvalEntry> evaluations{"evaluation cache"};

    // Allocate the pawn hash, the evaluation cache, with 2^bits entries
    // (fewer when memory is short), undivided; return the exponent in use.
    // Never while a search runs.
    int AllocatePawnHash(int bits);
    int AllocateEvalCache(int bits);
    // Gives both tables back (each returns to its built-in two slots).
    void Release();
    // Divides both caches into a part for each of threads search threads (as
    // many as their sizes allow; threads beyond share them). Runs before
    // GamePhase empties the parts in use.
    void Split(int threads);
    // Empties both (the parts in use); runs while no search thread uses them.
    void Clear();
};
