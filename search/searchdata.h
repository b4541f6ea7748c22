// The per-thread search record and its per-ply selection state.
#pragma once

#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluator.h"
#include "search/control.h"
#include "search/transposition.h"

struct SyzygySettings;

// Ply stacks: a node at ply 63 or deeper returns at once, so entries
// 0..63 are the most a search touches.
constexpr int MaxPly = 64;
// Every node's list holds at most its pseudo-legal moves (MaxMoves), so the
// heaps cannot overflow even with a full list at every ply.
constexpr int HeapSize = MaxPly * MaxMoves;

struct SearchStatus {
    int stage;
    int next;        // first capture not yet taken from the front
    int quietStart;  // where this node's quiet moves begin
    int last;        // one past the last move of this node's list
    int hashMove;
    int killer1Tried;
    int killer2Tried;
    int counterTried;
    int oldKillerTried;
    // The quiet stage keeps each quiet move's history value in dataHeap, as
    // read when historyChanges of the side to move was historySeen, and the
    // index of its next pick when a scan has found it too (else -1).
    unsigned long long historySeen;
    int nextQuiet;
};

// A node on a thread's path as it was entered: what another thread's
// result for it must beat to end its search.
struct PathNode {
    uint64_t key;
    int depth;
    int alpha;
    int beta;
};

struct KillerEntry {
    int killer1;
    int killer2;
    int count1;
    int count2;
};

struct RunningSearch;

struct SearchData {
    Position* position;
    SearchStatus* status;  // the current ply's entry of statusStack
    SearchStatus* statusStack;
    KillerEntry* killers;  // the current ply's entry of killerStack
    KillerEntry* killerStack;
    int* moveHeap;  // the move lists of all plies on the current path
    int* dataHeap;  // the score of the move at the same index
    int counterMoves[2][4096];
    unsigned history[2][4096];
    // Counts each side's history changes, so that a picker can tell whether
    // the values it read are still those of the table.
    unsigned long long historyChanges[2];
    int plyBestMove[MaxPly];
    int ply;
    int selDepth;  // the deepest ply entered since the root search last reset it
    bool isMaster;
    int bestMove;
    int iteration;
    int rootMoveCount;
    int rootMoveIndex;
    // While helpers run, a node on this thread's path that another thread
    // has finished ends its search here: the path's nodes, the ply being
    // unwound to (MaxPly when none, 0 when another thread has finished the
    // iteration), the score the node there returns, and the nodes left until
    // the path is looked at again.
    PathNode path[MaxPly];
    int unwindPly;
    int unwindScore;
    int pathCheckCountdown;
    long long counts[SearchCounterKinds];
    long long flushedCounts[SearchCounterKinds];
    int unflushedNodes;
    // The words this thread shares with the others of its search, and the
    // table they all share.
    SearchControl* control;
    TransTable* transTable;
    // How this thread asks the Syzygy tables; null: not at all (the root's
    // ranking has settled what they know).
    const SyzygySettings* syzygy;
    // This thread's evaluation: the set-up, its margin, its part of the caches.
    Evaluator eval;
    RunningSearch* run;  // the search this thread works for (null outside one)
};

// A zeroed record over p for a thread of the search that control, eval
// (copied) and transTable belong to; ends the program if memory runs out.
SearchData* NewSearchData(Position* p, SearchControl* control, const Evaluator& eval, TransTable* transTable);
// Releases the record with its stacks and heaps (not the position).
void FreeSearchData(SearchData* sd);

// Adds what this thread counted since its last flush to its search's totals.
void FlushCounts(SearchData* sd);

// Counts a node; every 1024 nodes the thread's counts reach the totals.
inline void CountNode(SearchData* sd, SearchCounter kind) {
    sd->counts[kind]++;
    if (++sd->unflushedNodes >= 1024) FlushCounts(sd);
}

// Enters a child node: its selection state starts at stage 0 and its move
// list where the parent's ends. The hash move slot keeps what the previous
// node at this ply left there.
inline void EnterPly(SearchData* sd) {
    int parentLast = sd->status->last;
    sd->status++;
    sd->killers++;
    sd->ply++;
    if (sd->ply > sd->selDepth) sd->selDepth = sd->ply;
    sd->status->stage = 0;
    sd->status->next = sd->status->last = parentLast;
}

inline void LeavePly(SearchData* sd) {
    sd->status--;
    sd->killers--;
    sd->ply--;
}

// The opponent's move that led to p, 0 at a set-up position.
inline int PreviousMove(const Position* p) { return p->Ply > 0 ? p->LogTop[-1].Move : 0; }
