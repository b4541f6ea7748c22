/*
 * Keeps the root move limit and line count in file-level state that later GenRootMoves and
 * SearchLines calls read.
 */
#include "search/rootmoves.h"

#include <algorithm>

#include "board/movegen.h"
#include "search/control.h"

namespace {

bool limited = false;
int allowedMoves[MaxMoves];
int allowedCount = 0;
// Read by every search thread as it starts.
Shared<int> lineCount = 1;

}  // namespace

void SetRootMoves(const int* moves, int count) {
    limited = true;
    // A negative count becomes 0; limited stays true, so GenRootMoves then returns 0.
    allowedCount = std::clamp(count, 0, MaxMoves);
    std::copy(moves, moves + allowedCount, allowedMoves);
}

void AllowAllRootMoves() { limited = false; }

int GenRootMoves(Position* p, int* list) {
    int count = GenLegal(p, list);
    if (!limited) return count;
    const int* allowed = allowedMoves;
    const int* end = allowed + allowedCount;
    // Filtering keeps generation order: legal moves a, b, c with c, a allowed leave a, c and
    // return 2.
    auto left = [&](int move) { return std::find(allowed, end, move) == end; };
    return static_cast<int>(std::remove_if(list, list + count, left) - list);
}

void SetSearchLines(int lines) { lineCount = std::clamp(lines, 1, MaxSearchLines); }

int SearchLines() { return lineCount; }
