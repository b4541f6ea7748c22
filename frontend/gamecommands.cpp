// Handlers that work on the board alone.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/text.h"
#include "board/chess960.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/notation.h"
#include "frontend/commands.h"
#include "frontend/edit.h"
#include "frontend/handlers.h"
#include "frontend/searchinput.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "records/boardview.h"
#include "records/pgnwrite.h"
#include "search/driver.h"
#include "search/exchange.h"

namespace {

constexpr int MaxPerftDepth = 12;

// Seconds between two clock readings taken in milliseconds.
double Elapsed(unsigned start) { return (ReadClock() - start) * 0.01; }

// Asked during a long count, ten times a second: a line typed meanwhile is
// handled as during a search (quit ends Kiv at once), and the count stops
// for the commands that end a search and at the end of the input.
bool PerftInterrupted(Engine& engine) {
    // Static, so the spacing between looks holds across the calls of a count and from one count to
    // the next.
    static unsigned lastLook = 0;
    unsigned now = ReadClock();
    // Ten clock units are a tenth of a second by the factor Elapsed uses; the unsigned difference
    // stays right when the clock wraps.
    if (now - lastLook < 10) return false;
    lastLook = now;
    if (!InputWaiting(engine, ModeNormal)) return false;
    char line[64];
    // A failed read means the input has ended, and the count stops with it.
    if (!engine.reader.ReadLine(line, sizeof line)) return true;
    ParsedInput parsed;
    // The line is already consumed here, so a move, an unknown word or a command not allowed
    // during a search is dropped and the count goes on.
    if (!ParseInput(engine, line, &parsed) || parsed.move || !parsed.duringSearch) return false;
    // Cleared first, so that a true value after ExecuteInput can only come from the command just
    // run, not from an earlier search.
    engine.stopSearch = false;
    ExecuteInput(engine, parsed);
    return parsed.abortsSearch || engine.stopSearch;
}

}  // namespace

void HandleShow(Engine& engine, char*) { ShowBoardWithThreats(engine.game); }

void HandleMoves(Engine& engine, char*) {
    Position* p = engine.game;
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    for (int i = 0; i < count; i++) {
        int move = moves[i];
        Print(0, "%s ", MoveToSAN(p, move));
        if (GivesCheck(p, move)) Print(0, "(check) ");
        // GenLegal has already passed this move, so the note appears only when the two legality
        // tests disagree.
        if (!LegalAfterMake(p, move)) Print(0, "(rejected?!) ");
        if (move & (MoveCapture | MoveEnPassant)) Print(0, "(%d) ", StaticExchange(move, p));
    }
    Print(0, "\n");
    int checks[MaxMoves];
    int checkCount = GenChecks(checks, p);
    if (checkCount) {
        Print(0, "Checks: ");
        for (int i = 0; i < checkCount; i++) Print(0, "%s ", MoveToSAN(p, checks[i]));
        Print(0, "\n");
    }
}

void HandleEpd(Engine& engine, char* argument) {
    if (!argument) {
        Print(0, "Usage: epd <EPD>\n");
        return;
    }
    // The text is read in the variant of the game in play.
    engine.ReplaceGame(NewPosition(argument, engine.game->Chess960));
    // The game no longer begins at a start position, so the book state differs from the FromStart
    // that new and chess960 set.
    engine.bookMisses = BookMisses::SetUp();
}

void HandleChess960(Engine& engine, char* argument) {
    char* cursor = argument;
    const char* word = NextToken(" \t", &cursor);
    int number = -1;
    if (!word || strcmp(word, "random") == 0) {
        // The remainder keeps the number below Chess960Positions, the same range a typed number
        // must meet.
        number = static_cast<int>(Random64() % Chess960Positions);
    } else {
        char* end = nullptr;
        long n = strtol(word, &end, 10);
        // The whole word must be a number in range: "518" is taken, while "960" and "12x" leave
        // number at -1 and lead to the usage line.
        if (*end == '\0' && n >= 0 && n < Chess960Positions) number = static_cast<int>(n);
    }
    // A second word is refused as well. The check comes before anything is changed, so a bad
    // argument leaves the game and its save file as they were.
    if (number < 0 || NextToken(" \t", &cursor)) {
        Print(0, "Usage: chess960 [<number 0-959>|random]\n");
        return;
    }
    StartNewSaveFile();
    engine.forceMode = false;
    Position* p = NewPosition(Chess960StartFen(number).c_str(), true);
    engine.ReplaceGame(p);
    engine.bookMisses = BookMisses::FromStart();
    // A new game does not end an analysis; any other state goes back to waiting for input.
    if (engine.state != StateAnalyze) engine.state = StateInput;
    Print(0, "Chess960 position %d\n", number);
    ShowBoardWithThreats(p);
}

void HandleNew(Engine& engine, char*) {
    StartNewSaveFile();
    engine.forceMode = false;
    engine.ReplaceGame(NewPosition(InitialFen));
    engine.bookMisses = BookMisses::FromStart();
    if (engine.state != StateAnalyze) engine.state = StateInput;
}

void HandleUndo(Engine& engine, char*) {
    Position* p = engine.game;
    // LogTop stands one past the last move made, so the entry before it holds the move to take
    // back. At ply 0 there is nothing to undo.
    if (p->Ply > 0) UnmakeMove(p, (p->LogTop - 1)->Move);
}

void HandleName(Engine& engine, char* argument) {
    if (!argument) return;
    // A longer name is cut to fit the buffer, with room kept for the terminating null.
    snprintf(engine.opponentName, sizeof engine.opponentName, "%s", argument);
    Print(2, "Your name is %s\n", engine.opponentName);
}

void HandleEdit(Engine& engine, char*) {
    EditPosition(engine, engine.game, false);
    ShowBoardWithThreats(engine.game);
}

void HandlePerft(Engine& engine, char* argument) {
    if (!argument) {
        Print(0, "Usage: perft <depth>\n");
        return;
    }
    // The upper bound is one above the limit, so a larger depth held to it still fails the check
    // below: 50 becomes 13 and is refused.
    int depth = TextToInt(argument, INT_MIN, MaxPerftDepth + 1);
    // Deeper counts would not end in any useful time and would outgrow the
    // game history, which every move of the count is written to.
    if (depth > MaxPerftDepth || engine.game->Ply + depth >= GameLogSize) {
        Print(0, "Usage: perft <depth>\n");
        return;
    }
    unsigned start = ReadClock();
    // Counted on a copy: a command typed meanwhile may replace the game.
    Position* p = CopyPosition(engine.game);
    // Perft asks this test whether to stop; it captures the engine by reference because a command
    // read meanwhile acts on the live engine, not on the copy being counted.
    PerftStop stop{[&engine] { return PerftInterrupted(engine); }};
    long long leaves = static_cast<long long>(Perft(p, depth, stop));
    FreePosition(p);
    // After a stop, leaves holds only the positions counted so far, so the message must not
    // present it as the full result.
    if (stop.stopped)
        Print(0, "Perft(%d) stopped after %lld terminal positions in %g secs\n", depth, leaves, Elapsed(start));
    else
        Print(0, "Perft(%d): %lld terminal positions in %g secs\n", depth, leaves, Elapsed(start));
}

void HandleMoveBench(Engine&, char*) {
    Position* p = NewPosition(InitialFen);
    // Squares count from a1 = 0 along each rank: g1 is 6 and f3 is 2 * 8 + 5 = 21.
    const int nf3 = MakeMoveWord(6, 21);
    unsigned start = ReadClock();
    // Each move is taken back at once, so the position and its history stay the same size through
    // all the rounds.
    for (int i = 0; i < 1000000; i++) {
        MakeMove(p, nf3);
        UnmakeMove(p, nf3);
    }
    double t = Elapsed(start);
    // The rate is rounds over seconds: 2.5 seconds would print 400000 moves/sec.
    Print(0, "Nf3: %.2g secs, %g moves/sec\n", t, 1000000 / t);
    FreePosition(p);
}

void HandleQuit(Engine& engine, char*) {
    // Quit can arrive through a running search's input poll; its helpers are stopped before exit
    // ends the process under them. Between searches the pointer is null.
    if (engine.activeSearch) StopHelpers(*engine.activeSearch);
    Print(0, "\n\nI'll be back.\n");
    exit(0);
}

void HandleWarranty(Engine&, char*) {
    Print(0,
          "\nThis program is distributed in the hope that it will be useful,\n"
          "but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
          "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the\n"
          "GNU General Public License (version 3 or later) for more details.\n\n");
}

void HandleDistribution(Engine&, char*) {
    Print(0,
          "\nKiv is free software: you can redistribute it and/or modify\n"
          "it under the terms of the GNU General Public License as published by\n"
          "the Free Software Foundation, either version 3 of the License, or\n"
          "(at your option) any later version.  You should have received a copy\n"
          "of the license with this program (the file LICENSE); if not, see\n"
          "<https://www.gnu.org/licenses/>.\n\n");
}
