#include "search/rootmoves.h"

#include <algorithm>

#include "board/movegen.h"

namespace {

int allowedMoves[MaxMoves];
int allowedCount = 0;

}  // namespace

void SetRootMoves(const int* moves, int count) {
    allowedCount = std::clamp(count, 0, MaxMoves);
    std::copy(moves, moves + allowedCount, allowedMoves);
}

int GenRootMoves(Position* p, int* list) {
    int count = GenLegal(p, list);
    if (allowedCount == 0) return count;
    const int* allowed = allowedMoves;
    const int* end = allowed + allowedCount;
    auto left = [&](int move) { return std::find(allowed, end, move) == end; };
    return static_cast<int>(std::remove_if(list, list + count, left) - list);
}
