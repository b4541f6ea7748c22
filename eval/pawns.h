// Pawn-structure evaluation and the pawn hash table.
#pragma once

#include "board/position.h"
#include "eval/evaluator.h"

// Summary of the pawn skeleton, cached with its score in the pawn hash and
// read by the passed-pawn, king-shelter and piece terms.
struct PawnInfo {
    BitBoard whitePassed;  // no Black pawn ahead on its own or an adjacent file
    BitBoard blackPassed;
    int pawnFlags;
    // Weakness of a wing's pawn cover, higher is weaker: [0] White king
    // side (files f-h), [1] Black king side, [2] White queen side (a-c),
    // [3] Black queen side.
    signed char shelter[4];
};

// pawnFlags bits.
constexpr int PawnsOnFilesEtoH = 1;  // a pawn of either colour
constexpr int PawnsOnFilesAtoD = 2;
constexpr int WhiteF2G3H2 = 4;  // fianchetto pawn patterns
constexpr int WhiteA2B3C2 = 8;
constexpr int BlackF7G6H7 = 16;
constexpr int BlackA7B6C7 = 32;
constexpr int WhiteD4BlackD5 = 64;

// Pawn-structure score (White's point of view) and summary of p with e's
// pawn square values, answered from e's pawn hash when it holds p's pawns.
int PawnStructure(const Position* p, const Evaluator& e, PawnInfo* info);
// The same, computed without touching the pawn hash.
int ComputePawnStructure(const Position* p, const Evaluator& e, PawnInfo* info);
