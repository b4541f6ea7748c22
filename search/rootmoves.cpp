/*
 * Filters the legal root moves by the request's lists and caps the line count by the moves left.
 */
#include "search/rootmoves.h"

#include <algorithm>

#include "board/movegen.h"

int GenRootMoves(Position* p, const SearchRequest& request, int* list) {
    int count = GenLegal(p, list);
    auto among = [](const std::vector<int>& moves, int move) {
        return std::find(moves.begin(), moves.end(), move) != moves.end();
    };
    auto left = [&](int move) {
        return (request.limitRootMoves && !among(request.rootMoves, move)) || among(request.excludedMoves, move);
    };
    return static_cast<int>(std::remove_if(list, list + count, left) - list);
}

int SearchLines(const SearchRequest& request, int count) {
    // With no root moves the outer min gives 0 lines, despite the clamp's floor of 1.
    return std::min(std::clamp(request.lines, 1, MaxSearchLines), count);
}
