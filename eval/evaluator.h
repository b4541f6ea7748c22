// What an evaluation reads and adapts besides the position: the set-up that
// GamePhase makes for the root of a search, the positional margin, and the
// caches it probes with the part of them it keeps to. Each search thread
// keeps one of its own (a copy of the master's set-up), so that no
// evaluation reads or writes a word of it that another thread writes.
#pragma once

struct EvalCaches;

constexpr int PhaseOpening = 0;
constexpr int PhaseMiddlegame = 1;

struct Evaluator {
    // Opening terms count only in PhaseOpening.
    int phase = PhaseOpening;
    // Pawn square values [side][square] (real squares, no mirroring for Black).
    int pawnSquare[2][64] = {};
    // Running bound on the positional part of scores; the search reads it.
    // Adapted by this thread's evaluations.
    int positionalMargin = 0;
    // The engine's caches (eval/caches.h), and this thread's part of them
    // (the master's is 0). Evaluate needs them; EvaluateWithoutCaches not.
    EvalCaches* caches = nullptr;
    unsigned cachePart = 0;
};
