/*
 * Keeps the root moves an interface has taken out, tied to one position by hash key and ply. The
 * commands edit the set and LimitRootMoves copies it into a search request; both reach it through
 * MatchGame, which empties it once the game stands elsewhere.
 */
#include "frontend/exclusions.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "board/notation.h"
#include "frontend/engine.h"
#include "frontend/wire.h"

namespace {

bool IsExcluded(const Exclusions& set, int move) {
    return std::find(set.moves, set.moves + set.count, move) != set.moves + set.count;
}

// The set for the game position: one given in another position is gone.
Exclusions& MatchGame(Engine& engine) {
    Exclusions& set = engine.exclusions;
    const Position* p = engine.game;
    // The ply is compared too, because a position can recur later in a game with the same key.
    if (set.ply == p->Ply && set.key == p->HashKey) return set;
    set.key = p->HashKey;
    set.ply = p->Ply;
    set.count = 0;
    return set;
}

// Takes a move out of the set or puts it back; "all" does it for every move.
void Change(Engine& engine, const char* command, char* argument, bool exclude) {
    Exclusions& set = MatchGame(engine);
    char* cursor = argument;
    const char* word = NextToken(" \t\r\n", &cursor);
    if (!word) {
        SendError("no move", command, nullptr);
        return;
    }
    int legal[MaxMoves];
    int count = GenLegal(engine.game, legal);
    if (strcmp(word, "all") == 0) {
        set.count = exclude ? count : 0;
        std::copy(legal, legal + set.count, set.moves);
        return;
    }
    int move = ParseSAN(word, engine.game);
    if (!move) move = ParseCoordinates(engine.game, word);
    // Whichever parser gave the move, only one found in the legal list may enter or leave the set.
    if (!move || std::find(legal, legal + count, move) == legal + count) {
        SendError("not a legal move", command, word);
        return;
    }
    // Without duplicates the set never outgrows the legal moves, so it fits its array.
    if (exclude && !IsExcluded(set, move)) set.moves[set.count++] = move;
    if (!exclude) set.count = static_cast<int>(std::remove(set.moves, set.moves + set.count, move) - set.moves);
}

}  // namespace

void HandleExclude(Engine& engine, char* argument) { Change(engine, "exclude", argument, true); }
void HandleInclude(Engine& engine, char* argument) { Change(engine, "include", argument, false); }

// Ply -1 matches no game position, so the next MatchGame empties the set.
void ForgetExclusions(Engine& engine) { engine.exclusions.ply = -1; }

void LimitRootMoves(Engine& engine, SearchRequest& request, bool analysis) {
    const Exclusions& set = MatchGame(engine);
    if (set.count == 0) return;
    int moves[MaxMoves];
    int count = GenLegal(engine.game, moves);
    // With 30 legal moves all excluded, the engine's own search gets no exclusions, while an
    // analysis gets all 30.
    bool all = std::all_of(moves, moves + count, [&](int move) { return IsExcluded(set, move); });
    if (!all || analysis) request.excludedMoves.assign(set.moves, set.moves + set.count);
}
