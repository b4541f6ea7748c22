// What a search tells the front end that started it, and how it asks that
// front end whether to stop. The search formats no text for an interface:
// each front end (console, xboard, UCI) sets its own reporter and input poll.
#pragma once

#include "board/position.h"
#include "search/rootmoves.h"

struct SearchData;

// The longest principal variation the root search builds.
constexpr int MaxPvLength = 256;

// A principal variation, root move first, as last built from the
// transposition table.
struct PrincipalVariation {
    int moves[MaxPvLength];
    int length;
    // The table's last move was pseudo-legal but leaves its own king in check.
    bool endsIllegal;
    // Set by the root search with each line it establishes (a BuildPV from
    // elsewhere leaves them): the score for the side to move at the root,
    // and the iteration that found the line.
    int score;
    int depth;
};
// The master thread's lines, best first: line k + 1 is searchLines[k]. They
// stay when the search ends.
extern PrincipalVariation searchLines[MaxSearchLines];
// Line 1, the principal variation of the current best move. A search that
// established no line (or none ran) leaves its length 0.
extern PrincipalVariation& principalVariation;

// A root score is exact, or a bound when the window failed.
enum ScoreBound { BoundExact, BoundLower, BoundUpper };

struct ThinkingLine {
    // The root position; a reporter may make and unmake moves on it but
    // leaves it as it found it.
    Position* root;
    int depth;  // the iteration
    int score;  // for the side to move at the root
    ScoreBound bound;
    unsigned time;  // hundredths of a second since the search began
    long long nodes;
    // Exact lines carry the principal variation; a bound only its root move.
    const int* pv;
    int pvLength;
    bool pvEndsIllegal;
    int selDepth;  // the deepest ply from the root the master reached this iteration
    // Which of the search's lines this is, from 1, the best; 0 when the
    // search finds one line only (SetSearchLines).
    int line;
};

// The figures a search leaves when it ends.
struct SearchStatistics {
    long long nodes;  // full-width plus quiescence
    long long quiesceNodes;
    unsigned time;  // hundredths of a second, at least 1
    long long extensions[7];  // check, double, discovered, single reply, recapture, passed pawn, zugzwang
    long long transHits, transProbes;
    long long pawnHits, pawnProbes;
    long long evalHits, evalProbes;
    long long tbHits, tbProbes;
    int transEntries, transUsed;
};

// Called on the master search thread only.
struct SearchReporter {
    // A search that may report has begun (not called without a choice of move).
    void (*started)();
    // A root move is about to be searched: index counts from 1 of count.
    void (*progress)(Position* root, int depth, unsigned time, int index, int count, int move);
    void (*line)(const ThinkingLine& line);
    void (*finished)(const SearchStatistics& statistics);
    // Lines from the first iteration on; otherwise a timed search reports
    // only once it has run a second.
    bool linesFromStart;
};
// Null: the search reports nothing.
extern const SearchReporter* searchReporter;

// The front end's look at its input during a search: 1 to stop now, 0 to go
// on, -1 to leave it to the time rules. Null: no input is read.
extern int (*searchInput)(const SearchData* sd);

// The poll of the master search thread at every full-width node: 1 when the
// search must stop now. It reads the clock every few hundred of the master's
// nodes and then applies the hard time limit and the node limit; it asks
// searchInput every pollInterval nodes, and at least every few milliseconds.
int PollSearch(const SearchData* sd);

// The front end's input asked at once, as PollSearch asks it, for a search
// that waits without searching: 1 to stop, 0 to go on, -1 left to the time.
int PollInput(const SearchData* sd);

// A ponder hit, from a front end's searchInput: the pondering search goes
// on as the engine's own timed search, with the clocks the interface set
// while it pondered and deadlines that count the engine's time from now.
// 1 when its time is up already.
int PonderHit();
