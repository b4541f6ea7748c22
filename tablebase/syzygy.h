// Syzygy endgame tables (win/draw/loss and distance to zeroing) through the
// Fathom probing library: loading them from the directories of a path, and
// probing positions. Fathom keeps process-wide state: loading is serialised
// here and never happens while a search holds the tables (SyzygyInUse).
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "tablebase/syzygyfile.h"

// The largest SyzygyProbeDepth an interface may set.
constexpr int MaxSyzygyProbeDepth = 100;

// How a search uses the tables: the interfaces set them in the engine, and
// each search takes them with its request.
struct SyzygySettings {
    // A position with as many men as the largest tables is probed only this
    // many plies or more from the leaves (1: at every full-width node).
    int probeDepth = 1;
    // A win that the fifty-move rule turns into a draw counts as a draw.
    bool rule50 = true;
    // Positions of more men than this are never probed.
    int probeLimit = 7;
};

// Releases the tables in use and loads those of path's directories
// (separated by ':'; an empty path loads none). A file that is damaged, cut
// short or named for another table is refused with a message and left out;
// one line then says how many tables of up to how many men were found
// where, or that there were none. While a search holds the tables, the
// path waits and is loaded when the last holder lets go.
void LoadSyzygy(const std::string& path);

// While one lives, the tables stay as they are: a search holds one from its
// start to its end, so that no search ever sees tables half loaded.
class SyzygyInUse {
public:
    SyzygyInUse();
    ~SyzygyInUse();
    SyzygyInUse(const SyzygyInUse&) = delete;
    SyzygyInUse& operator=(const SyzygyInUse&) = delete;
};

// The largest man count of the tables loaded (0 for none), and the number
// of win/draw/loss tables and of those that also have their DTZ table.
int SyzygyLargest();
int SyzygyTables();
int SyzygyDtzTables();
// The most men a position may have to be probed: the largest tables', no
// more than probeLimit.
int SyzygyProbeMen(int probeLimit);

// Outcomes for the side to move.
constexpr int WdlLoss = -2;
constexpr int WdlBlessedLoss = -1;  // lost, but the fifty-move rule saves it
constexpr int WdlDraw = 0;
constexpr int WdlCursedWin = 1;  // won, but not within the fifty-move rule
constexpr int WdlWin = 2;

// The outcome of p for its side to move, with its fifty-move count taken as
// zero: true with *wdl set, false when the tables do not hold p (more men
// than loaded, castling rights, no table for the material). Probes from
// several threads may run at once.
bool ProbeSyzygyWdl(const Position* p, int* wdl);
// Whether positions like p may be probed at all: no more men than
// SyzygyProbeMen(probeLimit) (and at least three), no castling rights.
bool SyzygyHolds(const Position* p, int probeLimit);

// A root move as the tables rank it: from and to squares, the piece type a
// pawn promotes to (0 for none), and its rank: moves of a higher rank keep
// a better result, moves of one rank an equal one.
struct SyzygyRootRank {
    int from, to, promotion, rank;
};
// Ranks the legal moves of p (there must be some) for its side to move,
// with the fifty-move count of p's history and whether a position has
// repeated since the last capture or pawn move: by distance to zeroing
// (*byDtz set), else by outcome alone when a DTZ table is missing. A win
// the fifty-move rule takes away ranks below a win (with rule50 set),
// and with a repetition behind, faster wins rank higher. False when the
// tables do not have p or a move's result. One at a time.
bool RankSyzygyRoot(const Position* p, bool rule50, bool hasRepeated, std::vector<SyzygyRootRank>* ranks,
                    bool* byDtz);
// The outcome (WdlLoss ... WdlWin) a rank stands for, as ranked with rule50.
int SyzygyRankOutcome(int rank, bool rule50);

// The distance of p to zeroing in plies: how long best play takes to the
// next capture or pawn move (or mate), positive when the side to move wins,
// negative when it loses, 0 for a draw; false when the tables (with DTZ) do
// not hold p. Such probes run one at a time.
bool ProbeSyzygyDtz(const Position* p, int* dtz);
