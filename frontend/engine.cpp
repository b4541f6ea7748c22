/*
 * Holds one game position from construction to destruction and copies the engine's current
 * settings into each search request it hands out.
 */
#include "frontend/engine.h"

#include "base/version.h"

Engine::Engine() : game(NewPosition(InitialFen)) {}

Engine::~Engine() { FreePosition(game); }

SearchRequest Engine::NewSearchRequest(int mode) {
    SearchRequest request;
    request.mode = mode;
    request.limits = limits;
    request.clock = clock;
    request.lines = lines;
    request.threads = threads;
    request.reporter = reporter;
    request.input = input;
    request.searcher = &searcher;
    request.syzygy = syzygy;
    return request;
}

GamePlayers Engine::Players() const {
    return side == White ? GamePlayers{EngineName, opponentName} : GamePlayers{opponentName, EngineName};
}

void Engine::ReplaceGame(Position* p) {
    // The old position is freed first, so p must not be the one already held.
    FreePosition(game);
    game = p;
}
