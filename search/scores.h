// Score and depth units of the search (pawn = 1000, one ply = 16).
#pragma once

constexpr int Infinity = 200000;
// Scores beyond this are mate scores: a side mated at ply p scores -Infinity + p.
constexpr int MateBound = 100000;
// What a node answers when another thread searches it at the same depth.
constexpr int BusyScore = -(Infinity + 1);
constexpr int OnePly = 16;

constexpr bool IsMateScore(int score) { return score > MateBound || score < -MateBound; }
