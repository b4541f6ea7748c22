/*
 * Decides whether a game is over, first by the draw rules and then by the lack of a legal move,
 * using the reversible-move count and the hash keys in the history.
 */
#include "board/status.h"

#include "board/movegen.h"

int Repetitions(const Position* p, bool countAll) {
    // At ply 0 no entry lies before LogTop.
    if (p->Ply == 0) return 0;
    int n = p->LogTop->Reversible;
    if (n >= 100) return 3;
    // The stretch cannot reach back before the set-up position.
    if (n > p->Ply) n = p->Ply;
    int count = 0;
    for (const GameLogEntry* e = p->LogTop - 1; n > 0; n--, e--) {
        if (e->HashKey != p->HashKey) continue;
        if (!countAll) return 1;
        count++;
    }
    return count;
}

const char* GameResult(Position* p) {
    if (p->LogTop->Reversible >= 100) return "1/2-1/2 {50 move rule}";
    // Two earlier occurrences and the present one make three.
    if (Repetitions(p, true) >= 2) return "1/2-1/2 {Draw by repetition}";
    if (p->Material[White] == 0 && p->Material[Black] == 0) return "1/2-1/2 {Insufficient material}";
    if (GenLegal(p, nullptr)) return nullptr;
    if (InCheck(p, p->ToMove)) return p->ToMove == Black ? "1-0 {White mates}" : "0-1 {Black mates}";
    return "1/2-1/2 {Stalemate}";
}
