// Score and depth units of the search (pawn = 1000, one ply = 16).
#pragma once

#include "tablebase/lookup.h"

constexpr int Infinity = 200000;
// Scores beyond this are mate scores: a side mated at ply p scores -Infinity + p.
constexpr int MateBound = 100000;
// What a node answers when another thread searches it at the same depth.
constexpr int BusyScore = -(Infinity + 1);
constexpr int OnePly = 16;

constexpr bool IsMateScore(int score) { return score > MateBound || score < -MateBound; }
// Mates and table results (a win the Syzygy tables know, TableWinScore less
// the ply it was found at) are distances from the node that scores them.
constexpr bool IsDistanceScore(int score) { return score > TableWinBound || score < -TableWinBound; }
static_assert(TableWinScore < MateBound && TableDepthPly == OnePly);
