// What an evaluation reads and adapts besides the position: the set-up that
// GamePhase makes for the root of a search, and the positional margin. Each
// search thread keeps one of its own (a copy of the master's set-up), so
// that no evaluation reads or writes a word that another thread writes.
#pragma once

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
};
