// The per-thread search record and its per-ply selection state.
#pragma once

#include "board/position.h"

constexpr int MaxPly = 64;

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
};

struct KillerEntry {
    int killer1;
    int killer2;
    int count1;
    int count2;
};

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
    int plyBestMove[MaxPly];
    int ply;
    bool isMaster;
    int bestMove;
    int iteration;
    int rootMoveCount;
    int rootMoveIndex;
};
