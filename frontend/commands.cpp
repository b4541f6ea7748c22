/*
 * Turns a typed line into either a move or a table row's handler, and then carries it out.
 * ParseInput only classifies and leaves the game alone; ExecuteInput does the work from the
 * ParsedInput it filled. Between the two calls the caller can read the flags copied from the row
 * and decide whether to run the command now, later or not at all, because ExecuteInput does not
 * check them.
 */
#include "frontend/commands.h"

#include <cstring>

#include "base/text.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "frontend/bench.h"
#include "frontend/handlers.h"
#include "frontend/searchinput.h"
#include "base/output.h"
#include "frontend/engine.h"
#include "frontend/xboard.h"
#include "frontend/uci.h"

// Lookups take the first match and help lists the rows in this order.
const Command commandTable[] = {
    {"analyze", HandleAnalyze, false, false, "enter analyze mode (xboard)"},
    {"anno", HandleAnno, false, false, "annotate a game"},
    {"bench", HandleBench, false, false, "search the bench positions"},
    {"book", HandleBook, false, false, "display book moves"},
    {"bk", HandleBook, false, false, "display book moves (xboard)"},
    {"bookup", HandleBookup, false, false, "create a book"},
    {"chess960", HandleChess960, true, true, "start Chess960 game (0-959|random)"},
    {"d", HandleShow, true, false, "display current position"},
    {"distribution", HandleDistribution, true, false, "show terms of distribution"},
    {"e", HandleShowEco, false, false, "show ECO code"},
    {"eco", HandleBuildEco, false, false, "create ECO database"},
    {"easy", HandleEasy, true, false, "switch off permanent brain"},
    {"epd", HandleEpd, false, false, "set position in EPD"},
    {"edit", HandleEdit, false, false, "edit position (xboard!)"},
    {"exit", HandleExit, true, true, "exit analyze mode (xboard)"},
    {"flatten", HandleFlatten, true, false, "flatten book"},
    {"force", HandleForce, true, false, "switch force mode (xboard)"},
    {"go", HandleGo, false, false, "start searching"},
    {"hard", HandleHard, true, false, "switch on permanent brain"},
    {"help", HandleHelp, true, false, "show help"},
    {"level", HandleLevel, false, false, "set time control"},
    {"load", HandleLoad, false, false, "load game from PGN file"},
    {"movebench", HandleMoveBench, false, false, "time making moves"},
    {"moves", HandleMoves, false, false, "show legal moves"},
    {"name", HandleName, true, false, "set the opponents name"},
    {"new", HandleNew, true, true, "start new game"},
    {"nopost", HandleNopost, true, false, "switch off post mode (xboard)"},
    {"option", HandleOption, false, false, "set an option (NAME=VALUE), or list them"},
    {"perft", HandlePerft, false, false, "Run the perft benchmark"},
    {"post", HandlePost, true, false, "switch on post mode (xboard)"},
    {"prefs", HandlePrefs, false, false, "read opening book preferences"},
    {"quit", HandleQuit, true, false, "quit Kiv"},
    {"save", HandleSave, false, false, "save game to PGN file"},
    {"show", HandleShow, true, false, "display current position"},
    {"strength", HandleStrength, false, false, "play at an Elo, or at full strength"},
    {"test", HandleTest, false, false, "run EPD test suite"},
    {"time", HandleTime, true, false, "set time (xboard)"},
    {"uci", HandleUci, false, false, "switch to the UCI protocol"},
    {"undo", HandleUndo, true, true, "undo last move"},
    {"warranty", HandleWarranty, true, false, "show terms of warranty"},
    {"xboard", HandleXboard, false, false, "switch to xboard compatibility"},
    {"?", HandleMoveNow, true, false, "move now"},
    {nullptr, nullptr, false, false, nullptr},
};

namespace {

// Compares whole names and is case-sensitive, so abbreviations do not match. The loop has no
// length to go by: a table must end with a row whose name is null.
const Command* FindCommand(const Command* table, const char* word) {
    for (const Command* c = table; c->name; c++)
        if (strcmp(c->name, word) == 0) return c;
    return nullptr;
}

}  // namespace

bool ParseInput(const Engine& engine, char* line, ParsedInput* parsed) {
    char* cursor = line;
    char* word = NextToken(" \t\n\r", &cursor);
    // A blank line leaves *parsed untouched, whereas an unknown word leaves it cleared, with a
    // null handler.
    if (!word) return false;
    *parsed = ParsedInput{};
    // Game moves stop short of the end of the history.
    if (engine.game->Ply < MaxGamePly) {
        // Moves are tried before commands, so a word that reads as a legal move never reaches the
        // tables. Once the history is full this step is skipped, and "e4" is then looked up as a
        // command and rejected.
        parsed->move = ParseSAN(word, engine.game);
        if (!parsed->move) parsed->move = ParseCoordinates(engine.game, word);
        if (parsed->move) return true;
    }
    // In xboard mode a row here hides one of the same name in commandTable; names it lacks still
    // fall through to the common table.
    const Command* c = engine.xboardMode ? FindCommand(xboardCommandTable, word) : nullptr;
    parsed->xboardCommand = c != nullptr;
    if (!c) c = FindCommand(commandTable, word);
    if (!c) return false;
    parsed->handler = c->handler;
    parsed->duringSearch = c->duringSearch;
    parsed->abortsSearch = c->abortsSearch;
    parsed->waitsForMove = c->waitsForMove;
    // Splits at line ends only, so blanks between arguments survive: "level 40 5 0" passes on "40
    // 5 0". The pointer refers into line, so that buffer must stay unchanged until the handler has
    // run.
    parsed->argument = NextToken("\n\r", &cursor);
    return true;
}

// Call only after ParseInput returned true, as otherwise both move and handler may be null. A move
// must be played before the game changes, since it was matched against the position at parsing
// time.
void ExecuteInput(Engine& engine, const ParsedInput& parsed) {
    if (parsed.move)
        MakeMove(engine.game, parsed.move);
    else
        parsed.handler(engine, parsed.argument);
}

// Lists commandTable alone; the rows of xboardCommandTable do not appear.
void HandleHelp(Engine&, char*) {
    Print(2, "\nEnter a legal move (like e4, Nxd5, O-O, d1=Q+) or one of the\nfollowing commands:\n\n");
    for (const Command* c = commandTable; c->name; c++) {
        char field[] = ". . . . . . . . ";
        size_t n = strlen(c->name);
        // Overwrites the start of the 16-character dot leader and leaves its terminator in place:
        // "uci" becomes "uci . . . . . . ". The cap keeps a longer name from running past the
        // array.
        memcpy(field, c->name, n < 16 ? n : 16);
        Print(2, "%s%s\n", field, c->help);
    }
    Print(2, "\n");
}
