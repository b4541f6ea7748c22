// What a search tells the front end that started it. The search formats no
// text for an interface: each front end (console, xboard, UCI) names its own
// reporter and input poll in the requests it makes (search/request.h).
#pragma once

#include "board/position.h"

// The longest principal variation the root search builds.
constexpr int MaxPvLength = 256;

// A principal variation, root move first, as built from the transposition
// table.
struct PrincipalVariation {
    int moves[MaxPvLength];
    int length;
    // The table's last move was pseudo-legal but leaves its own king in check.
    bool endsIllegal;
    // Set by the root search with each line it establishes: the score for
    // the side to move at the root, and the iteration that found the line.
    int score;
    int depth;
};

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
    // search finds one line only (the request's lines).
    int line;
    long long tbHits;  // tablebase probes that found a value, so far
    int hashPermill;   // thousandths of the transposition table this search wrote, judged from a sample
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

// What a front end does with the search's reports, called on the master
// search thread only; each does nothing unless the front end's reporter
// says otherwise.
class SearchReporter {
public:
    // Lines from the first iteration on; otherwise a timed search reports
    // only once it has run a second.
    explicit constexpr SearchReporter(bool fromStart) : linesFromStart(fromStart) {}
    // A search that may report has begun (not called without a choice of move).
    virtual void Started() const {}
    // A root move is about to be searched: index counts from 1 of count.
    virtual void Progress(Position*, int /*depth*/, unsigned /*time*/, int /*index*/, int /*count*/,
                          int /*move*/) const {}
    virtual void Line(const ThinkingLine&) const {}
    virtual void Finished(const SearchStatistics&) const {}

    const bool linesFromStart;

protected:
    ~SearchReporter() = default;
};
