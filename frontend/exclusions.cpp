#include "frontend/exclusions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "frontend/state.h"
#include "frontend/xboard.h"

namespace {

// The position the set was given in, and the moves taken out there.
uint64_t excludedKey = 0;
int excludedPly = -1;
int excluded[MaxMoves];
int excludedCount = 0;

bool IsExcluded(int move) { return std::find(excluded, excluded + excludedCount, move) != excluded + excludedCount; }

// The set for the game position: one given in another position is gone.
void MatchGame() {
    const Position* p = currentPosition;
    if (excludedPly == p->Ply && excludedKey == p->HashKey) return;
    excludedKey = p->HashKey;
    excludedPly = p->Ply;
    excludedCount = 0;
}

// Takes a move out of the set or puts it back; "all" does it for every move.
void Change(const char* command, char* argument, bool exclude) {
    MatchGame();
    char* cursor = argument;
    const char* word = NextToken(" \t\r\n", &cursor);
    if (!word) {
        SendError("no move", command, nullptr);
        return;
    }
    int legal[MaxMoves];
    int count = GenLegal(currentPosition, legal);
    if (strcmp(word, "all") == 0) {
        excludedCount = exclude ? count : 0;
        std::copy(legal, legal + excludedCount, excluded);
        return;
    }
    int move = ParseSAN(word, currentPosition);
    if (!move) move = ParseCoordinates(currentPosition, word);
    if (!move || std::find(legal, legal + count, move) == legal + count) {
        SendError("not a legal move", command, word);
        return;
    }
    if (exclude && !IsExcluded(move)) excluded[excludedCount++] = move;
    if (!exclude) excludedCount = static_cast<int>(std::remove(excluded, excluded + excludedCount, move) - excluded);
}

}  // namespace

void HandleExclude(char* argument) { Change("exclude", argument, true); }
void HandleInclude(char* argument) { Change("include", argument, false); }

void ForgetExclusions() { excludedPly = -1; }

void LimitRootMoves(SearchRequest& request, bool analysis) {
    MatchGame();
    if (excludedCount == 0) return;
    int moves[MaxMoves];
    int count = GenLegal(currentPosition, moves);
    bool all = std::all_of(moves, moves + count, IsExcluded);
    if (!all || analysis) request.excludedMoves.assign(excluded, excluded + excludedCount);
}
