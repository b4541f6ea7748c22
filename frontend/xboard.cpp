#include "frontend/xboard.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/output.h"
#include "base/version.h"
#include "base/text.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/status.h"
#include "frontend/edit.h"
#include "frontend/exclusions.h"
#include "frontend/handlers.h"
#include "frontend/options.h"
#include "frontend/engine.h"
#include "frontend/thinking.h"
#include "frontend/wire.h"
#include "search/running.h"
#include "search/scores.h"

namespace {

// The game goes on from a changed position: a result no longer holds, nor
// the moves excluded before.
void GameResumes(Engine& engine) {
    engine.resultReceived = false;
    engine.announcedPly = -1;
    ForgetExclusions(engine);
}

// A new game position from the interface (setboard, edit).
void ReplaceGame(Engine& engine, Position* p) {
    engine.ReplaceGame(p);
    engine.ponderMove = 0;
    GameResumes(engine);
    if (engine.state != StateAnalyze) engine.state = StateInput;
}

// A position that can be played from: one king a side, and the side not to
// move not in check.
bool Playable(const Position* p) {
    return CountBits(p->Pieces[White][King]) == 1 && CountBits(p->Pieces[Black][King]) == 1 &&
           !InCheck(p, p->ToMove ^ 1);
}

// Sets the side to move, as the old white and black commands do; false
// when the other side would then stand in check.
bool SetSideToMove(Engine& engine, int side) {
    Position* p = engine.game;
    if (p->ToMove == side) return true;
    if (InCheck(p, side ^ 1)) return false;
    p->ToMove = side;
    p->EnPassant = 0;
    // The moves before belong to the other side's turn: the history starts here.
    p->Ply = 0;
    p->LogTop = p->GameLog;
    p->LogTop->Reversible = 0;
    RecomputePosition(p);
    GameResumes(engine);
    return true;
}

// The move to suggest to the user: the reply the engine expects (pondered
// on, or found by its last search), or the best move of an analysis.
int HintMove(const Engine& engine) {
    Position* p = engine.game;
    const RunningSearch* search = engine.activeSearch;
    if (engine.state == StateAnalyze) {
        int best = search ? search->result.PrincipalMove() : engine.analysisMove;
        return IsLegal(p, best) ? best : 0;
    }
    int mode = search ? search->Mode() : engine.lastSearchMode;
    if (mode == ModePonder && IsLegal(p, engine.expectedMove)) return engine.expectedMove;
    int expected = search ? search->result.ponderMove : engine.ponderMove;
    return IsLegal(p, expected) ? expected : 0;
}

// The definition of an option in a feature line, current value first.
std::string OptionFeature(const Engine& engine, const EngineOption& o) {
    std::string text = std::string(o.name);
    switch (o.kind) {
        case OptionSpin:
            return text + " -spin " + std::to_string(o.number(engine)) + " " + std::to_string(o.low) + " " +
                   std::to_string(o.high);
        case OptionCheck: return text + " -check " + std::to_string(o.number(engine));
        case OptionString: return text + " -string " + o.text(engine);
        case OptionFile: return text + " -file " + o.text(engine);
        case OptionPath: return text + " -path " + o.text(engine);
        case OptionButton: return text + " -button";
    }
    return text;
}

// Applies a row of the options table for one of xboard's own commands.
void ApplyNamedOption(Engine& engine, const char* option, const char* command, const char* value) {
    if (const char* error = ApplyOption(engine, *FindOption(option, false), value)) SendError(error, command, value);
}

void HandleIgnored(Engine&, char*) {}

void HandleProtover(Engine& engine, char* argument) {
    if (!argument || TextToInt(argument, 0, 1000) < 2) return;
    Send("feature myname=\"%s\"\n", EngineName);
    Send("feature san=1\n");
    Send("feature name=1\n");
    Send("feature ping=1 setboard=1 playother=1 usermove=0 time=1 draw=1 sigint=0 sigterm=0 reuse=1 analyze=1\n");
    Send("feature colors=0 ics=0 pause=0 nps=0 debug=1 memory=1 smp=1 exclude=1\n");
    Send("feature egt=\"gaviota,syzygy\" variants=\"normal,fischerandom\"\n");
    for (const EngineOption* o = engineOptions; o->name; o++)
        if (o->offers & OfferXboard) Send("feature option=\"%s\"\n", OptionFeature(engine, *o).c_str());
    Send("feature done=1\n");
}

void HandlePing(Engine&, char* argument) {
    char* cursor = argument;
    const char* number = NextToken(" \t", &cursor);
    if (number)
        Send("pong %s\n", number);
    else
        SendError("no number", "ping", nullptr);
}

void HandleNewGame(Engine& engine, char* argument) {
    HandleNew(engine, argument);
    engine.limits.depth = 0;
    engine.side = Black;
    engine.ponderMove = 0;
    GameResumes(engine);
}

void HandleXboardGo(Engine& engine, char* argument) {
    HandleGo(engine, argument);
    engine.side = engine.game->ToMove;
}

void HandlePlayOther(Engine& engine, char*) {
    engine.forceMode = false;
    engine.side = engine.game->ToMove ^ 1;
    engine.state = engine.easyMode ? StateInput : StatePonder;
}

void HandleSide(Engine& engine, int side, const char* command) {
    if (!SetSideToMove(engine, side)) {
        SendError("command not legal now", command, nullptr);
        return;
    }
    engine.side = side ^ 1;
}

void HandleWhite(Engine& engine, char*) { HandleSide(engine, White, "white"); }
void HandleBlack(Engine& engine, char*) { HandleSide(engine, Black, "black"); }

void HandleResult(Engine& engine, char*) { engine.resultReceived = true; }

// Whether text is a whole number (blanks around it allowed), and its value.
bool WholeNumber(const char* text, long long* value) {
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    *value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    return end[strspn(end, " \t")] == '\0';
}

// A clock reading in hundredths of a second (it may be below 0).
void CheckedClock(Engine& engine, const char* command, char* argument, CommandHandler set) {
    long long hundredths;
    if (WholeNumber(argument, &hundredths))
        set(engine, argument);
    else
        SendError("not a number", command, argument);
}

void HandleXboardTime(Engine& engine, char* argument) { CheckedClock(engine, "time", argument, HandleTime); }
void HandleXboardOtim(Engine& engine, char* argument) { CheckedClock(engine, "otim", argument, HandleOtim); }

void HandleXboardSt(Engine& engine, char* argument) {
    char* end = nullptr;
    double seconds = argument ? strtod(argument, &end) : 0;
    if (!argument || end == argument || end[strspn(end, " \t")] != '\0')
        SendError("not a number", "st", argument);
    else if (!(seconds > 0) || seconds > 1e6)
        SendError("value out of range", "st", argument);
    else
        HandleSt(engine, argument);
}

void HandleSd(Engine& engine, char* argument) {
    long long depth;
    if (!WholeNumber(argument, &depth))
        SendError("not a number", "sd", argument);
    else if (depth < 1 || depth > 1000)
        SendError("value out of range", "sd", argument);
    else
        engine.limits.depth = static_cast<int>(depth);
}

// "level MPS BASE INC": moves per control, minutes or minutes:seconds (what
// follows them is ignored, as the protocol asks), seconds of increment (a
// fraction allowed). Anything else changes nothing.
void HandleXboardLevel(Engine& engine, char* argument) {
    std::string text = argument ? argument : "";
    char* cursor = text.data();
    const char* moves = NextToken(" \t", &cursor);
    const char* base = NextToken(" \t", &cursor);
    const char* inc = NextToken(" \t", &cursor);
    long long number;
    char* end = nullptr;
    bool good = moves && base && inc && !NextToken(" \t", &cursor) && WholeNumber(moves, &number) && number >= 0 &&
                base[0] >= '0' && base[0] <= '9' && strtod(inc, &end) >= 0 && end != inc && !*end;
    if (good)
        HandleLevel(engine, argument);
    else
        SendError("bad time control", "level", argument);
}

// "variant fischerandom" (or "normal"), sent after "new": the game starts
// again in that variant; the interface sends its start position next.
void HandleVariant(Engine& engine, char* argument) {
    char* cursor = argument;
    const char* name = NextToken(" \t", &cursor);
    bool fischerandom = name && strcmp(name, "fischerandom") == 0;
    if (!fischerandom && !(name && strcmp(name, "normal") == 0)) {
        SendError("unsupported variant", "variant", name);
        return;
    }
    ReplaceGame(engine, NewPosition(InitialFen, fischerandom));
    engine.bookMisses = BookMisses::FromStart();
}

void HandleSetboard(Engine& engine, char* argument) {
    // Either FEN form, in the variant of the game in play.
    bool chess960 = engine.game->Chess960;
    const char* error = argument ? FenError(argument, chess960) : "no FEN";
    if (error) {
        Print(LogOnly, "setboard: %s\n", error);
        // With the text, which lets pychess tell the empty board it sends
        // to stop an analysis from a user's mistake.
        Send("tellusererror Illegal position%s%s\n", argument ? ": " : "", argument ? argument : "");
        return;
    }
    Position* p = NewPosition(argument, chess960);
    p->GameLog[0].Reversible = FenHalfMoveClock(argument);
    ReplaceGame(engine, p);
    engine.bookMisses = BookMisses::SetUp();
}

void HandleXboardEdit(Engine& engine, char*) {
    Position* p = CopyPosition(engine.game);
    EditPosition(engine, p, true);
    if (!Playable(p)) {
        FreePosition(p);
        Send("tellusererror Illegal position\n");
        return;
    }
    ReplaceGame(engine, p);
}

void HandleXboardUndo(Engine& engine, char* argument) {
    if (engine.game->Ply < 1) {
        SendError("command not legal now", "undo", nullptr);
        return;
    }
    HandleUndo(engine, argument);
    GameResumes(engine);
}

void HandleRemove(Engine& engine, char* argument) {
    if (engine.game->Ply < 2) {
        SendError("command not legal now", "remove", nullptr);
        return;
    }
    HandleUndo(engine, argument);
    HandleUndo(engine, argument);
    GameResumes(engine);
}

void HandleHint(Engine& engine, char*) {
    if (int move = HintMove(engine)) Send("Hint: %s\n", MoveToSAN(engine.game, move));
}

// The book's moves in the form xboard shows in a dialog: every line begins
// with a blank, an empty line ends the text.
void HandleXboardBook(Engine& engine, char* argument) {
    SetCommentPrefix(" ");
    HandleBook(engine, argument);
    SetCommentPrefix("# ");
    Send("\n");
}

void HandleMemory(Engine& engine, char* argument) { ApplyNamedOption(engine, "Hash", "memory", argument); }
void HandleCores(Engine& engine, char* argument) { ApplyNamedOption(engine, "Threads", "cores", argument); }

void HandleEgtpath(Engine& engine, char* argument) {
    std::string whole = argument ? argument : "";
    char* cursor = argument;
    const char* type = NextToken(" \t", &cursor);
    const char* option = !type                             ? nullptr
                         : strcasecmp(type, "gaviota") == 0 ? "GaviotaTbPath"
                         : strcasecmp(type, "syzygy") == 0  ? "SyzygyPath"
                                                            : nullptr;
    if (!option) {
        SendError("unsupported tablebase type", "egtpath", argument ? whole.c_str() : nullptr);
        return;
    }
    const char* path = cursor ? cursor + strspn(cursor, " \t") : "";
    ApplyNamedOption(engine, option, "egtpath", path);
}

void HandleXboardOption(Engine& engine, char* argument) {
    if (!argument) {
        SendError("no option named", "option", nullptr);
        return;
    }
    if (const char* error = ApplyOptionText(engine, argument)) SendError(error, "option", argument);
}

}  // namespace

// Every command of the protocol that cannot run during a search is here:
// such a line ends a search and waits for the main loop (the console's own
// commands do not). Rows the console's table has too are xboard's forms
// here. The help texts show in no listing: help lists the console's table.
const Command xboardCommandTable[] = {
    {"protover", HandleProtover, false, false, "announce the features"},
    {"accepted", HandleIgnored, true, false, "a feature was accepted"},
    {"rejected", HandleIgnored, true, false, "a feature was rejected"},
    {"ping", HandlePing, true, false, "answer pong", true},
    {"new", HandleNewGame, true, true, "start a new game, engine Black"},
    {"force", HandleForce, true, true, "play neither side"},
    {"go", HandleXboardGo, false, false, "play the side to move"},
    {"analyze", HandleAnalyze, false, false, "analyse until exit"},
    {"level", HandleXboardLevel, false, false, "set the time control"},
    {"playother", HandlePlayOther, false, false, "play the side not to move"},
    {"white", HandleWhite, false, false, "White to move, engine Black"},
    {"black", HandleBlack, false, false, "Black to move, engine White"},
    {"result", HandleResult, true, true, "the game is over"},
    {"setboard", HandleSetboard, false, false, "set the position from a FEN"},
    {"variant", HandleVariant, false, false, "play a variant (normal, fischerandom)"},
    {"edit", HandleXboardEdit, false, false, "edit the position"},
    {"undo", HandleXboardUndo, true, true, "take back a move"},
    {"remove", HandleRemove, true, true, "take back two moves"},
    {"hint", HandleHint, true, false, "suggest a move"},
    {"bk", HandleXboardBook, true, false, "show the book moves"},
    {"draw", HandleIgnored, true, false, "a draw offer, declined"},
    {"random", HandleIgnored, true, false, "no effect"},
    {"computer", HandleIgnored, true, false, "no effect"},
    {"time", HandleXboardTime, true, false, "the engine's clock"},
    {"otim", HandleXboardOtim, true, false, "the opponent's clock"},
    {"st", HandleXboardSt, false, false, "seconds for every move"},
    {"sd", HandleSd, false, false, "the deepest iteration"},
    {"memory", HandleMemory, false, false, "hash tables in megabytes"},
    {"cores", HandleCores, true, false, "search threads"},
    {"egtpath", HandleEgtpath, false, false, "tablebase directory"},
    {"option", HandleXboardOption, false, false, "set an option"},
    {"exclude", HandleExclude, false, false, "leave a root move out of the search"},
    {"include", HandleInclude, false, false, "search a root move again"},
    {".", HandleIgnored, true, false, "status of an analysis"},
    {nullptr, nullptr, false, false, nullptr},
};

void EnterXboardMode(Engine& engine) {
    // A prompt shown on the console is ended by an empty line.
    bool prompted = !OutputHeld() && !ProtocolMode();
    engine.xboardMode = true;
    verbosity = 1;
    EnterProtocolMode("# ");
    if (prompted) Send("\n");
    engine.reporter = &engine.xboardReport;
}

// Lines from the first iteration on: an interface records the score of
// every move, also of the quick ones.
void XboardReport::Started() const { ConsoleSearchStart(); }

void XboardReport::Progress(Position* root, int depth, unsigned time, int index, int count, int move) const {
    ConsoleProgress(root, depth, time, index, count, move);
}

void XboardReport::Line(const ThinkingLine& l) const {
    // The console's line for the log; its text, cut, for the interface.
    const char* text;
    const char* mark = "";
    if (l.bound == BoundExact) {
        text = PvText(l.root, l.pv, l.pvLength, l.pvEndsIllegal);
        PrintThinkingLine(text, l.root->ToMove == White ? l.score : -l.score, l.time, l.depth, l.line);
    } else {
        text = NumberedMove(l.root, l.pv[0]);
        mark = l.bound == BoundLower ? "!" : "?";
        PrintRootNote(l.depth, l.time, l.bound == BoundLower ? "+++" : "---", text, l.line);
    }
    if (post)
        SendNoLog("%d %d %u %lld %s%s\n", l.depth, XboardScore(l.score), l.time, l.nodes, PostedPv(text).c_str(), mark);
}

void XboardReport::Finished(const SearchStatistics& statistics) const { PrintStatistics(statistics); }

int XboardScore(int score) {
    if (score > MateBound) return 100000 + MateMoves(score);
    if (score < -MateBound) return -100000 - MateMoves(score);
    return score / 10;
}

bool GameEnded(const Engine& engine) { return engine.resultReceived || GameResult(engine.game); }

void AnnounceResult(Engine& engine, const char* result) {
    Position* p = engine.game;
    if (engine.forceMode || engine.state == StateAnalyze || engine.resultReceived) return;
    if (engine.announcedPly == p->Ply && engine.announcedKey == p->HashKey) return;
    engine.announcedPly = p->Ply;
    engine.announcedKey = p->HashKey;
    Send("%s\n", result);
}
