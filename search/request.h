// What a front end asks of a search (SearchRequest) and what the search
// gives back (SearchResult). Think (search/driver.h) takes the one and
// returns the other; nothing else passes between them but the reporter and
// the input poll the request names (search/report.h, search/running.h).
#pragma once

#include <vector>

#include "search/report.h"
#include "search/timecontrol.h"
#include "tablebase/syzygy.h"

// What a search is for: its mode.
constexpr int ModeNormal = 1;   // the engine's own timed move
constexpr int ModePonder = 2;   // thinking on the opponent's time
constexpr int ModePuzzle = 3;   // short search for a move to ponder on
constexpr int ModeAnalyze = 4;  // search without end
constexpr int ModeAborted = 5;  // a command ended the search

// What ends a search besides the time control. Zero means no limit.
struct SearchLimits {
    int depth = 0;           // no iteration beyond this one (xboard sd, go depth)
    long long nodes = 0;     // stop once this many nodes are searched (go nodes)
    long long moveTime = 0;  // milliseconds for the search, in place of the clocks (go movetime)
    int mate = 0;            // stop once a mate in this many moves is found (go mate)
    // No time rule and no mate found ends the search, only a limit above or
    // a stop from the front end (go infinite; go ponder until ponderhit).
    bool infinite = false;
    // No iteration begins once the search has searched this many nodes, so
    // that its lines are those of whole iterations (a weaker level's budget),
    // but the first leastIterations iterations always run.
    long long iterationNodes = 0;
    int leastIterations = 0;
    // The engine's own timed search answers no sooner than this share of
    // its target time after it began (or after a ponder hit): the time the
    // search leaves of it is waited out, reading input. 0: no wait.
    double thinkShare = 0;
};

// The most lines one search finds: one for every root move there can be.
constexpr int MaxSearchLines = 256;

struct RunningSearch;
struct Searcher;
// The front end's look at its input during a search, on the master search
// thread.
class SearchInput {
public:
    // 1 to stop now, 0 to go on, -1 to leave it to the time rules.
    virtual int Poll(RunningSearch& search) = 0;

protected:
    ~SearchInput() = default;
};

struct SearchRequest {
    int mode = ModeNormal;
    SearchLimits limits;
    // The game's clocks and time control as the search begins: the budget
    // is taken from them (unless limits.moveTime or a fixed time per move
    // sets it).
    GameClock clock;
    // Only these root moves are searched when limitRootMoves is set (UCI's
    // searchmoves; an empty list leaves none), and never those of
    // excludedMoves (xboard's exclude). Moves that are not legal at the
    // root are ignored.
    bool limitRootMoves = false;
    std::vector<int> rootMoves;
    std::vector<int> excludedMoves;
    // How many lines to find, each its own root move with its score and
    // principal variation, best first (MultiPV): line 1 is the usual
    // search, line k the best move once lines 1 .. k - 1 are left out.
    // Taken within [1, MaxSearchLines]; no more than the root moves.
    int lines = 1;
    // Pondering: the opponent's move the search assumes (its position is
    // searched); the input poll compares the move that comes with it.
    int expectedMove = 0;
    // Search threads; below 2 the master searches alone.
    int threads = 1;
    // How the search asks the Syzygy tables (when any are loaded).
    SyzygySettings syzygy;
    // Null: the search reports nothing, reads no input.
    const SearchReporter* reporter = nullptr;
    SearchInput* input = nullptr;
    // The tables and threads the search uses (the engine's); Think needs one.
    Searcher* searcher = nullptr;
};

struct SearchResult {
    int bestMove = 0;    // 0 without a legal move
    int ponderMove = 0;  // the reply the best line expects, 0 when none
    // The lines found, best first (lines[0] the principal variation), as
    // many as the search looked for; a line the search did not establish
    // has length 0. Empty when no search ran (one legal move, or none).
    std::vector<PrincipalVariation> lines;
    SearchStatistics statistics{};
    // The mode at the end: ModeAborted when a command ended the search,
    // ModeNormal after a ponder hit.
    int mode = ModeNormal;
    int bestMoveTime = 0;       // seconds into the search when the best move last changed
    long long ponderHitTime = 0;  // ReadMilliseconds at the ponder hit

    // The first move of the principal variation (so far, while the search
    // runs), 0 when none is established.
    int PrincipalMove() const { return lines.empty() || lines[0].length == 0 ? 0 : lines[0].moves[0]; }
};
