#include "frontend/engineturn.h"

#include <cctype>
#include <cstdio>

#include "base/clock.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/polyglot.h"
#include "base/output.h"
#include "frontend/exclusions.h"
#include "frontend/engine.h"
#include "frontend/thinking.h"
#include "search/driver.h"
#include "strength/strength.h"

namespace {

const char* SideName(int side) { return side == White ? "White" : "Black"; }

// The console's notes on the engine's moves and pondering; an interface
// gets none of them (the log does).
int NoteLevel() { return ProtocolMode() ? LogOnly : 0; }

// Announces the engine's move (also to an xboard interface) and plays it.
void PlayMove(Engine& engine, int move) {
    Position* game = engine.game;
    Print(NoteLevel(), "\033[7m%s(%d): %s\033[0m\n", SideName(game->ToMove), game->Ply / 2 + 1,
          MoveToSAN(game, move));
    if (engine.xboardMode) {
        // Coordinates with the promotion piece in lower case: e7e8q; in
        // Chess960 castling as O-O and O-O-O, as xboard wants it there.
        char text[8];
        snprintf(text, sizeof text, "%s", MoveToText(move));
        for (char* c = text; *c; c++) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
        bool castling960 = game->Chess960 && (move & MoveCastleAny);
        SendNoLog("move %s\n", castling960 ? ((move & MoveCastleShort) ? "O-O" : "O-O-O") : text);
    }
    MakeMove(game, move);
}

// Searches p as request asks, at the strength set; the front end keeps the
// result's mode.
SearchResult RunSearch(Engine& engine, const Position* p, const SearchRequest& request) {
    SearchResult result = ThinkAtStrength(p, request, engine.strength);
    engine.lastSearchMode = result.mode;
    return result;
}

}  // namespace

void EngineMove(Engine& engine) {
    Position* game = engine.game;
    engine.lastSearchMode = ModeNormal;
    // The engine's moves stop where typed moves do, so that every search
    // finds room in the history.
    if (game->Ply >= MaxGamePly) return;
    int side = game->ToMove;
    engine.clock.AssignClocks(side);
    // The clock runs from here to the move's announcement, book or search.
    long long turnStart = ReadMilliseconds();
    int move = 0;
    if (engine.bookEnabled) {
        move = AskBook(engine.bookMisses, engine.polyglot, engine.databases, game);
        if (move) Print(1, "Book move found: %s\n", NumberedMove(game, move));
    }
    if (!move) {
        SearchRequest request = engine.NewSearchRequest(ModeNormal);
        LimitRootMoves(engine, request, false);
        SearchResult result = RunSearch(engine, game, request);
        engine.ponderMove = result.ponderMove;
        move = result.bestMove;
        if (result.mode == ModeAborted || !move) return;
    }
    engine.clock.UpdateClock(game, ReadMilliseconds() - turnStart);
    PlayMove(engine, move);
}

int Ponder(Engine& engine) {
    Position* game = engine.game;
    if (game->Ply >= MaxGamePly) return 0;
    int expected = engine.ponderMove;
    if (!IsLegal(game, expected)) {
        engine.opponentMove = 0;
        Print(2, "Puzzling over a move to ponder on...\n");
        SearchResult puzzle = RunSearch(engine, game, engine.NewSearchRequest(ModePuzzle));
        engine.ponderMove = puzzle.bestMove;
        if (puzzle.mode == ModeAborted) return 0;
        if (engine.opponentMove) {
            MakeMove(game, engine.opponentMove);
            return 1;
        }
        expected = engine.ponderMove;
        if (!IsLegal(game, expected)) {
            Print(NoteLevel(), "No PB move.\n");
            return 0;
        }
    }

    Position* reply = CopyPosition(game);
    engine.opponentMove = 0;
    engine.ponderHit = false;
    engine.expectedMove = expected;
    Print(NoteLevel(), "%s(%d): %s (in Permanent Brain)\n", SideName(game->ToMove), game->Ply / 2 + 1,
          MoveToSAN(game, expected));
    // The thinking lines of pondering start after the expected move: xboard
    // is told that move first, as its protocol asks.
    if (engine.xboardMode) Send("Hint: %s\n", MoveToSAN(game, expected));
    MakeMove(reply, expected);
    int answer = 0;
    long long hitTime = 0;
    // A book answer to the expected move needs no thinking ahead.
    bool bookAnswers = engine.bookEnabled && engine.bookMisses.MayAsk(reply->ToMove) &&
                       ChooseOpeningMove(engine.polyglot, engine.databases, reply);
    if (!bookAnswers) {
        SearchRequest request = engine.NewSearchRequest(ModePonder);
        request.expectedMove = expected;
        SearchResult result = RunSearch(engine, reply, request);
        answer = result.bestMove;
        engine.ponderMove = result.ponderMove;
        hitTime = result.ponderHitTime;
        if (result.mode == ModeAborted) answer = -1;
    }
    FreePosition(reply);
    if (answer < 0) return 0;

    if (!engine.ponderHit) {
        int move = engine.opponentMove;
        if (!move) return 0;
        Print(2, "PB not Hit! Alternate move is %s\n", MoveToSAN(game, move));
        MakeMove(game, move);
        return 1;
    }
    long long elapsed = ReadMilliseconds() - hitTime;
    Print(2, "PB Hit! (elapsed %g secs)\n", elapsed / 1000.0);
    Print(NoteLevel(), "%s(%d): %s\n", SideName(game->ToMove), game->Ply / 2 + 1, MoveToSAN(game, expected));
    MakeMove(game, expected);
    engine.clock.UpdateClock(game, elapsed);
    if (!answer) return 1;  // no reply came back: the engine's turn follows
    PlayMove(engine, answer);
    return 2;
}
