// The engine a front end holds: the game and the main loop's state, the
// modes the commands switch, the settings its searches take, the state of
// pondering and of an interface's game, and its standard input. The
// console, xboard and UCI front ends all work on one; a test makes its own.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "book/bookmisses.h"
#include "database/databases.h"
#include "frontend/exclusions.h"
#include "frontend/linereader.h"
#include "frontend/searchinput.h"
#include "frontend/thinking.h"
#include "frontend/xboard.h"
#include "records/pgnwrite.h"
#include "search/request.h"
#include "search/searcher.h"
#include "strength/strength.h"

constexpr int StateInput = 0;
constexpr int StateEngineMove = 1;
constexpr int StatePonder = 2;
constexpr int StateAnalyze = 3;
constexpr int StateQuit = 4;

// Each hash table has 2^bits entries.
struct HashSizes {
    int tt = 17;
    int pawn = 15;
    int eval = 15;
};

struct Engine {
    // A new game from the initial position, the engine Black, the console's
    // reporter and input poll.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The game position; every search works on a copy of it.
    Position* game;
    int state = StateInput;
    int side = Black;  // the colour the engine plays
    bool xboardMode = false;
    bool forceMode = false;
    bool easyMode = false;
    bool autoSave = false;  // also book learning: the saved games are learned at the next start
    bool bookEnabled = true;
    // When the book is asked in the game (a new game from the start asks it).
    BookMisses bookMisses = BookMisses::FromStart();
    // The Polyglot book in use, if any (else the engine plays from Book.db).
    PolyglotBook polyglot;
    // The read handles of the working directory's Book.db, Learn.db and
    // Eco.db, each opened at its first lookup.
    Databases databases;
    bool ponderOption = false;  // UCI's Ponder, only kept
    // UCI_Chess960: the UCI front end sets up Chess960 positions, and
    // writes castling as the king taking its rook.
    bool uciChess960 = false;
    char opponentName[1025] = "Opponent";

    // The settings of the searches the engine asks for: the game's clock,
    // what ends a search besides it (xboard's sd holds for the rest of the
    // game), threads (below 2 one), lines (MultiPV), the playing strength,
    // and xboard's post (thinking lines to the interface).
    GameClock clock;
    SearchLimits limits;
    int threads = 0;
    int lines = 1;
    bool post = false;
    StrengthSetting strength;
    // The hash tables (sized by hash) and the helper threads of the
    // engine's searches.
    HashSizes hash;
    Searcher searcher;
    char tbPath[1024] = "TB";
    // The Syzygy tables' directories, separated by ':'; empty for none.
    std::string syzygyPath;
    // How the searches ask them.
    SyzygySettings syzygy;

    // The reporter and the input poll of the front end that speaks now.
    ConsoleReport consoleReport{post};
    XboardReport xboardReport{post};
    ConsoleInput consoleInput{*this};
    const SearchReporter* reporter = &consoleReport;
    SearchInput* input = &consoleInput;

    // Pondering: the opponent's move the engine ponders on, whether it came
    // (a ponder hit), and the move that came instead of it; the reply the
    // engine's last search expects (to ponder on, to hint); the search whose
    // input poll runs now (null between searches), whether a command of it
    // (?, force) asked the search to stop with what it has, the mode the
    // last search ended in, and the best move of the last analysis.
    int expectedMove = 0;
    bool ponderHit = false;
    int opponentMove = 0;
    int ponderMove = 0;
    RunningSearch* activeSearch = nullptr;
    bool stopSearch = false;
    int lastSearchMode = ModeNormal;
    int analysisMove = 0;

    // The interface's game (xboard): the root moves it took out, whether it
    // sent a result, and the position whose result went out last.
    Exclusions exclusions;
    bool resultReceived = false;
    uint64_t announcedKey = 0;
    int announcedPly = -1;

    // Standard input, and an interface's line that a search read but only
    // the main loop can handle, kept for it.
    LineReader reader;
    PendingLine pending;

    // A request for a search in mode with the settings and tables above.
    SearchRequest NewSearchRequest(int mode);
    // The engine and its opponent by the colours they play, for saved games.
    GamePlayers Players() const;
    // The game becomes p (the engine's own now).
    void ReplaceGame(Position* p);
};
