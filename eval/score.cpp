/*
 * Sums material, pawn, king and piece terms into one score and prepares the Evaluator they work
 * with. GamePhase comes before a search's first evaluation: it fills the pawn square values, picks
 * the phase, empties the caches and resets the positional margin. Evaluate answers from the
 * evaluation cache or runs Evaluation and stores its result, while EvaluateWithoutCaches runs the
 * same template directly. Either way a computed score also moves e's margin.
 */
#include "eval/score.h"

#include <algorithm>
#include <cstdlib>

#include "board/tables.h"
#include "eval/caches.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/weights.h"
#include "base/output.h"

const char ScoreVersion[] = "score.cpp 0.8.7b";

namespace {

// Indexed by e->phase, so the order has to match the phase constants.
const char* const PhaseName[] = {"Opening", "Middlegame", "Endgame"};

// Pawn value per file and step of advance; index 0 is the file farthest
// from the own king's wing (a for a king on e-h, h for a king on a-d).
constexpr int PawnFileUncastled[8] = {-10, -10, 5, 10, 10, -20, -50, -50};
constexpr int PawnFileMiddlegame[8] = {0, 0, 10, 15, 15, 10, 0, 0};
constexpr int PawnFileEndgame[8] = {10, 10, 10, 10, 10, 10, 10, 10};

// Pawn square value for Side on file f, advance steps from its start rank.
template <int Side>
int PawnSquareValue(const Position* p, int f, int advance, bool oppositeWings) {
    // Mirrors the files for a king on a-d: with the king on b1 an h-pawn reads index 0. With the
    // king on e1 and castling rights left, a pawn on f4 has advance 2 and gets -20 * 2 = -40.
    int fileIndex = FileOf(p->KingSq[Side]) >= 4 ? f : 7 - f;
    // Tests the opponent's material, and before the castling rights, so leftover rights no longer
    // matter once that material is low.
    if (p->NonPawnMaterial[Side ^ 1] < PieceValue[Bishop] + PieceValue[Queen])
        return PawnFileEndgame[fileIndex] * advance;
    if (p->Castle & (CastleMask[Side][0] | CastleMask[Side][1])) return PawnFileUncastled[fileIndex] * advance;
    // Kings on opposite wings: storming pawns on files a-c earn more, for
    // either side and either placement of the kings.
    return PawnFileMiddlegame[fileIndex] * advance + (oppositeWings && f < 3 ? 10 * advance : 0);
}

// The whole evaluation of p; UseCaches selects the pawn hash (the
// evaluation cache is the caller's business).
template <bool UseCaches>
int Evaluation(const Position* p, Evaluator& e) {
    const int material = p->Material[White] - p->Material[Black];
    PawnInfo info;
    // Has to precede the other terms, which receive the info passed here.
    int s = material + (UseCaches ? PawnStructure(p, e, &info) : ComputePawnStructure(p, e, &info));
    const int mB = MaterialIndex(p, Black), mW = MaterialIndex(p, White);
    s += PassedPawns(p, mB, mW, &info) + KingShelter(p, mB, mW, &info);
    s += TrappedBishops(p);
    if (e.phase == PhaseOpening) s += OpeningTerms(p);
    s += KingPlacement(p, mB, mW, &info) + KingBlocksRook(p);
    s += KnightTerms(p, mB, mW, &info) + BishopTerms(p, mB, mW) + RookTerms(p, mB, mW) + QueenTerms(p, mB, mW);
    s = ScaleOppositeBishops(p, s);
    // Takes the scaled but unrounded sum. Rounding stays last because scaling would break the
    // grain: 96 scales to 76, which then rounds to 80.
    AdaptPositionalMargin(e, std::abs(s - material));
    return RoundToGrain(s);
}

}  // namespace

int ScaleOppositeBishops(const Position* p, int s) {
    constexpr int OnlyBishops = 1 << (Bishop - 1);
    constexpr int PawnBit = 1 << (Pawn - 1);
    if ((p->PieceTypes[White] & ~PawnBit) != OnlyBishops || (p->PieceTypes[Black] & ~PawnBit) != OnlyBishops)
        return s;
    bool whiteLight = p->Pieces[White][Bishop] & LightSquares;
    bool blackLight = p->Pieces[Black][Bishop] & LightSquares;
    return whiteLight != blackLight ? 4 * s / 5 : s;
}

// From margin 2000, a deviation of 2500 sets 2500 at once, while 2050 gives only 2100. A small
// deviation then lowers 2500 to 79500 >> 5 = 2484. Starting from 2000 the margin never falls below
// it, since 2000 maps to itself.
void AdaptPositionalMargin(Evaluator& e, int deviation) {
    int margin = e.positionalMargin;
    int next;
    if (deviation > margin + 100)
        next = deviation;
    else if (deviation > margin)
        next = margin + 100;
    else
        next = (31 * margin + 2000) >> 5;  // drifts toward 2000
    e.positionalMargin = next;
}

int Evaluate(const Position* p, Evaluator& e) {
    Cache<EvalEntry>& cache = e.caches->evaluations;
    ++cache.probes;
    EvalEntry entry;
    const uint64_t key = p->HashKey;
    // A hit returns before Evaluation runs, so the margin adapts on misses only. Here e.caches
    // must not be null, though GamePhase accepts that.
    if (cache.Probe(key, e.cachePart, &entry)) {
        ++cache.hits;
        return entry.score;
    }
    entry.score = Evaluation<true>(p, e);
    cache.Store(key, e.cachePart, entry);
    return entry.score;
}

void PrefetchEvaluation(const Evaluator& e, uint64_t key, uint64_t pawnKey) {
    e.caches->evaluations.Prefetch(key, e.cachePart);
    e.caches->pawns.Prefetch(pawnKey, e.cachePart);
}

int EvaluateWithoutCaches(const Position* p, Evaluator& e) { return Evaluation<false>(p, e); }

void GamePhase(const Position* p, Evaluator* e) {
    const int total = (p->NonPawnMaterial[White] + p->NonPawnMaterial[Black]) / 1000;
    const int whiteKingFile = FileOf(p->KingSq[White]), blackKingFile = FileOf(p->KingSq[Black]);
    const bool oppositeWings =
        (whiteKingFile <= 2 && blackKingFile >= 5) || (whiteKingFile >= 5 && blackKingFile <= 2);
    for (int sq = 8; sq < 56; sq++) {
        int f = FileOf(sq), r = RankOf(sq);
        e->pawnSquare[White][sq] = PawnSquareValue<White>(p, f, r - 1, oppositeWings);
        e->pawnSquare[Black][sq] = PawnSquareValue<Black>(p, f, 6 - r, oppositeWings);
    }
    constexpr int D2 = 11, E2 = 12, D7 = 51, E7 = 52;
    // Advance is 0 on these start squares, so each entry becomes exactly -160 and any step forward
    // sheds the penalty.
    e->pawnSquare[White][D2] -= 160;
    e->pawnSquare[White][E2] -= 160;
    e->pawnSquare[Black][D7] -= 160;
    e->pawnSquare[Black][E7] -= 160;

    // Cached scores depend on the phase, which the hash key does not include, so old entries must
    // not survive a new set-up.
    if (e->caches) e->caches->Clear();

    e->phase = PhaseMiddlegame;
    if (total >= 38) {
        BitBoard minors = ((p->Pieces[White][Knight] | p->Pieces[White][Bishop]) & RankMask[0]) |
                          ((p->Pieces[Black][Knight] | p->Pieces[Black][Bishop]) & RankMask[7]);
        if (minors || p->Castle) e->phase = PhaseOpening;
    }
    Print(2, "GamePhase: %s\n", PhaseName[e->phase]);
    e->positionalMargin = 2000;
}
