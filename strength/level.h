// What a playing strength asks of the search and of the choice among its
// lines. Weaker play comes from three things a person shows too: less
// thinking (a node budget), a choice among the few best moves found, where
// a move that loses little is often taken and one that loses much never,
// and an answer that takes a share of the clock, not none of it.
#pragma once

// The Elo range of the setting: a beginner's level up to the rating Kiv
// plays at full strength on one thread (60 s + 0.6 s a game, against
// Stockfish 15.1's own limited levels).
constexpr int MinElo = 770;
constexpr int MaxElo = 2040;
constexpr int DefaultElo = 1500;

// Every level searches at least this many iterations, whatever its budget:
// the first answers each root move with captures alone, and its bounds can
// score a queen's capture of a defended piece as a win; from the second on
// every reply is seen, so a level does not leave its queen to be taken.
constexpr int LeastIterations = 2;

struct StrengthLevel {
    // No search iteration begins once this many nodes are searched; 0: no budget.
    long long nodes;
    // The lines the search finds, best first, that the move is chosen from.
    int lines;
    // Millipawns: a line this much worse than the best is chosen e^-1 times
    // as often as the best; 0: the best line always.
    int spread;
    // Millipawns: a line losing more than this against the best is never chosen.
    int maxLoss;
    // The share of the search's target time the move takes at least.
    double thinkShare;
};

// The level of an Elo, interpolated between the calibrated rows; an Elo
// outside [MinElo, MaxElo] counts as the nearest end. MaxElo is full
// strength: no budget, one line, no wait.
StrengthLevel LevelForElo(int elo);
