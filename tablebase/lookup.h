// What the endgame tables know of a position, asked of both formats behind
// one probe: the nodes of the search, and the moves at its root.
//
// Which format is asked where: at the root, the Syzygy DTZ tables rank the
// moves (only they know the fifty-move rule). In the search, Syzygy's
// win/draw/loss where its conditions hold (a fresh fifty-move count, no
// castling rights, enough depth at the largest tables' size), with
// Gaviota's exact distance to mate for a position both call won or lost;
// Gaviota's alone where Syzygy is not asked. The figures behind the choice
// are in bench/bench_tablebase.cpp.
#pragma once

#include <vector>

#include "board/position.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

// Scores of positions the Syzygy tables call won: below every mate score
// (beyond 100000, so that a mate the search finds is still played) and
// above every evaluation. A win found at ply p scores TableWinScore - p, a
// loss -TableWinScore + p; scores beyond TableWinBound are such results
// (or mates), distances from the node, as mates are.
constexpr int TableWinScore = 90000;
constexpr int TableWinBound = TableWinScore - 1000;
// The unit of the depths given here: sixteenths of a ply, the search's.
constexpr int TableDepthPly = 16;

enum TableBound { TableExact, TableLower, TableUpper };

struct TableAnswer {
    int score;  // for the side to move, in the search's scale
    TableBound bound;
};

// What the tables know of p at a full-width node with depth left (in
// sixteenths of a ply) at ply from the root: true with *answer. Syzygy is
// asked only when syzygy is given, as it says. Every table asked counts a
// probe in counts, every answer a hit.
bool ProbeTables(const Position* p, int depth, int ply, const SyzygySettings* syzygy, TableAnswer* answer,
                 TableCounts& counts);

// The root of a search as the tables see it.
struct TableRoot {
    bool inTables = false;
    // The result of the root for its side to move (a table win or loss, a
    // draw, or +-1 for a win or loss the fifty-move rule takes away), and
    // the moves of those given that keep it, in their order.
    int score = 0;
    std::vector<int> moves;
    // Whether the search below may ask Syzygy: not once DTZ has ranked the
    // moves (every move left keeps the result; the search chooses among
    // them by its own lights), nor at a root that is not won.
    bool syzygyInSearch = true;
};
// Ranks the root moves of p (legal, at least two) by the Syzygy tables as
// syzygy says, counting the probe in counts.
TableRoot RankRootMoves(const Position* p, const int* moves, int count, const SyzygySettings& syzygy,
                        TableCounts& counts);
