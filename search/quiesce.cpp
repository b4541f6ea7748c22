/*
 * Searches captures by negamax recursion, each node starting from a stand-pat score that a
 * recognizer or the evaluation supplies. NextCapture's moves then try to raise it. The plies share
 * one position and SearchData, so a move is unmade before its score is used.
 */
#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/status.h"
#include "eval/recognizers.h"
#include "eval/score.h"
#include "search/movepick.h"

int StaticScore(SearchData* sd) {
    const Position* p = sd->position;
    int score = Evaluate(p, sd->eval);
    return p->ToMove == White ? score : -score;
}

int Quiesce(SearchData* sd, int alpha, int beta) {
    EnterPly(sd);
    // Runs LeavePly on every return below, early ones included.
    struct Leave {
        SearchData* sd;
        ~Leave() { LeavePly(sd); }
    } leave{sd};
    CountNode(sd, QuiesceNodeCount);
    Position* p = sd->position;
    if (sd->ply >= MaxPly - 1 || Repetitions(p, false)) return 0;

    int standPat;
    int bound;
    switch (Recognize(p, &bound)) {
        case RecognizedExact:
            return bound;
        case RecognizedLower:
            standPat = bound;
            break;
        case RecognizedUpper:
            // An upper bound above alpha cannot settle the node, so it stands in for the
            // evaluation.
            if (bound <= alpha) return bound;
            standPat = bound;
            break;
        default:
            standPat = StaticScore(sd);
    }
    if (standPat >= beta) return standPat;

    int best = standPat;
    // With alpha 50 and standPat 20, a capture scoring 30 lifts best to 30 but leaves working at
    // 50, so the result can lie below alpha.
    int working = alpha > standPat ? alpha : standPat;
    int side = p->ToMove;
    while (int move = NextCapture(sd, alpha)) {
        PrefetchEvaluation(sd->eval, KeyAfter(p, move), PawnKeyAfter(p, move));
        MakeMove(p, move);
        if (InCheck(p, side)) {
            UnmakeMove(p, move);
            continue;
        }
        int score = -Quiesce(sd, -beta, -working);
        UnmakeMove(p, move);
        if (score >= beta) return score;
        if (score > best) {
            best = score;
            if (score > working) working = score;
        }
    }
    return best;
}
