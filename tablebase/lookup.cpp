// The one probe of both table formats, and the ranking of root moves.
#include "tablebase/lookup.h"

#include <algorithm>
#include <climits>

#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

// A Syzygy outcome at ply as a score and the bound it is.
TableAnswer SyzygyAnswer(int wdl, int ply, bool rule50) {
    if (wdl == WdlWin || (wdl == WdlCursedWin && !rule50)) return {TableWinScore - ply, TableLower};
    if (wdl == WdlLoss || (wdl == WdlBlessedLoss && !rule50)) return {-TableWinScore + ply, TableUpper};
    // A win or loss the fifty-move rule takes away is a draw that either
    // side would still rather have for itself.
    return {wdl, TableExact};
}

// Syzygy's conditions at a node: a fifty-move count the tables assume
// (zero, after a capture or pawn move: the history also restarts the count
// at a castling or a null move, which the rules do not), and at the
// largest tables' size a depth of the probe depth or more, counted so that
// the last full-width ply is depth 1.
bool SyzygyMayProbe(const Position* p, int depth, const SyzygySettings& syzygy) {
    if (!SyzygyHolds(p, syzygy.probeLimit) || p->LogTop->Reversible != 0 || p->Ply == 0) return false;
    int previous = p->LogTop[-1].Move;
    if (previous == MoveNull || (previous & MoveCastleAny)) return false;
    return CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) < SyzygyProbeMen(syzygy.probeLimit) ||
           depth >= (syzygy.probeDepth - 1) * TableDepthPly;
}

// Whether a position of p's stretch since the last capture or pawn move
// (by the fifty-move count) occurred twice.
bool HasRepeated(const Position* p) {
    int stretch = std::min(p->LogTop->Reversible, p->Ply);
    auto key = [p](int back) { return back == 0 ? p->HashKey : p->LogTop[-back].HashKey; };
    for (int i = 0; i <= stretch; i++)
        for (int j = i + 1; j <= stretch; j++)
            if (key(i) == key(j)) return true;
    return false;
}

}  // namespace

bool ProbeTables(const Position* p, int depth, int ply, const SyzygySettings* syzygy, TableAnswer* answer,
                 TableCounts& counts) {
    if (syzygy && SyzygyMayProbe(p, depth, *syzygy)) {
        ++counts.probes;
        int wdl, mate;
        if (ProbeSyzygyWdl(p, &wdl)) {
            ++counts.hits;
            // Won or lost outright: where Gaviota has it, its distance to
            // mate is exact.
            if ((wdl == WdlWin || wdl == WdlLoss) && depth > 0 && TbProbe(p, &mate, ply, counts)) {
                *answer = {mate, TableExact};
                return true;
            }
            *answer = SyzygyAnswer(wdl, ply, syzygy->rule50);
            return true;
        }
    }
    int score;
    if (depth > 0 && TbProbe(p, &score, ply, counts)) {
        *answer = {score, TableExact};
        return true;
    }
    return false;
}

TableRoot RankRootMoves(const Position* p, const int* moves, int count, const SyzygySettings& syzygy,
                        TableCounts& counts) {
    TableRoot root;
    if (count < 2 || !SyzygyHolds(p, syzygy.probeLimit)) return root;
    ++counts.probes;
    std::vector<SyzygyRootRank> ranks;
    bool byDtz = false;
    if (!RankSyzygyRoot(p, syzygy.rule50, HasRepeated(p), &ranks, &byDtz)) return root;
    std::vector<int> rankOf(count);
    int best = INT_MIN;
    for (int i = 0; i < count; i++) {
        const int move = moves[i];
        const int promotion = move & MovePromoAny ? PromoType(move) : 0;
        auto r = std::find_if(ranks.begin(), ranks.end(), [&](const SyzygyRootRank& r) {
            return r.from == MoveFrom(move) && r.to == MoveTo(move) && r.promotion == promotion;
        });
        // A move the tables do not rank: nothing is known for sure.
        if (r == ranks.end()) return root;
        rankOf[i] = r->rank;
        best = std::max(best, r->rank);
    }
    ++counts.hits;
    for (int i = 0; i < count; i++)
        if (rankOf[i] == best) root.moves.push_back(moves[i]);
    root.inTables = true;
    int outcome = SyzygyRankOutcome(best, syzygy.rule50);
    root.score = SyzygyAnswer(outcome, 0, syzygy.rule50).score;
    root.syzygyInSearch = !byDtz && root.score > 0;
    return root;
}
