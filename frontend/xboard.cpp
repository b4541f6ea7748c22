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
#include "frontend/state.h"
#include "frontend/thinking.h"
#include "search/running.h"
#include "search/scores.h"

void SendError(const char* reason, const char* command, const char* argument) {
    Send("Error (%s): %s%s%s\n", reason, command, argument ? " " : "", argument ? argument : "");
}

namespace {

// The interface said the game is over ("result").
bool resultReceived = false;
// The position whose result went out last, so that it goes out once.
uint64_t announcedKey = 0;
int announcedPly = -1;

// The game goes on from a changed position: a result no longer holds, nor
// the moves excluded before.
void GameResumes() {
    resultReceived = false;
    announcedPly = -1;
    ForgetExclusions();
}

// A new game position from the interface (setboard, edit).
void ReplaceGame(Position* p) {
    FreePosition(currentPosition);
    currentPosition = p;
    ponderMove = 0;
    GameResumes();
    if (engineState != StateAnalyze) engineState = StateInput;
}

// A position that can be played from: one king a side, and the side not to
// move not in check.
bool Playable(const Position* p) {
    return CountBits(p->Pieces[White][King]) == 1 && CountBits(p->Pieces[Black][King]) == 1 &&
           !InCheck(p, p->ToMove ^ 1);
}

bool IsLegal(Position* p, int move) { return move && MoveIsValid(p, move) && LegalAfterMake(p, move); }

bool IsSquare(const char* s) { return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8'; }

// Whether a word has the shape of a move in coordinates ("e2e4", "e7e8q")
// or SAN ("Nbxd7", "exd8=Q+", "O-O"), legal or not.
bool LooksLikeMove(const char* word) {
    size_t n = strlen(word);
    while (n > 0 && strchr("+#!?", word[n - 1])) n--;
    std::string w(word, n);
    if (w == "O-O" || w == "O-O-O" || w == "0-0" || w == "0-0-0") return true;
    if ((n == 4 || (n == 5 && strchr("qrbnQRBN", w[4]))) && IsSquare(w.c_str()) && IsSquare(w.c_str() + 2))
        return true;
    size_t end = n;
    if (end > 2 && strchr("QRBNqrbn", w[end - 1])) {
        end--;
        if (w[end - 1] == '=') end--;
    }
    size_t i = end > 0 && strchr("KQRBN", w[0]) ? 1 : 0;
    if (end < i + 2 || !IsSquare(w.c_str() + end - 2)) return false;
    size_t target = end - 2;
    if (i < target && w[i] >= 'a' && w[i] <= 'h') i++;
    if (i < target && w[i] >= '1' && w[i] <= '8') i++;
    if (i < target && w[i] == 'x') i++;
    return i == target;
}

// Sets the side to move, as the old white and black commands do; false
// when the other side would then stand in check.
bool SetSideToMove(int side) {
    Position* p = currentPosition;
    if (p->ToMove == side) return true;
    if (InCheck(p, side ^ 1)) return false;
    p->ToMove = side;
    p->EnPassant = 0;
    // The moves before belong to the other side's turn: the history starts here.
    p->Ply = 0;
    p->LogTop = p->GameLog;
    p->LogTop->Reversible = 0;
    RecomputePosition(p);
    GameResumes();
    return true;
}

// The move to suggest to the user: the reply the engine expects (pondered
// on, or found by its last search), or the best move of an analysis.
int HintMove() {
    Position* p = currentPosition;
    const RunningSearch* search = activeSearch;
    if (engineState == StateAnalyze) {
        int best = search ? search->result.PrincipalMove() : analysisMove;
        return IsLegal(p, best) ? best : 0;
    }
    int mode = search ? search->Mode() : lastSearchMode;
    if (mode == ModePonder && IsLegal(p, expectedMove)) return expectedMove;
    int expected = search ? search->result.ponderMove : ponderMove;
    return IsLegal(p, expected) ? expected : 0;
}

// The definition of an option in a feature line, current value first.
std::string OptionFeature(const EngineOption& o) {
    std::string text = std::string(o.name);
    switch (o.kind) {
        case OptionSpin:
            return text + " -spin " + std::to_string(o.number()) + " " + std::to_string(o.low) + " " +
                   std::to_string(o.high);
        case OptionCheck: return text + " -check " + std::to_string(o.number());
        case OptionString: return text + " -string " + o.text();
        case OptionFile: return text + " -file " + o.text();
        case OptionPath: return text + " -path " + o.text();
        case OptionButton: return text + " -button";
    }
    return text;
}

// Applies a row of the options table for one of xboard's own commands.
void ApplyNamedOption(const char* option, const char* command, const char* value) {
    if (const char* error = ApplyOption(*FindOption(option, false), value)) SendError(error, command, value);
}

void HandleIgnored(char*) {}

void HandleProtover(char* argument) {
    if (!argument || TextToInt(argument, 0, 1000) < 2) return;
    Send("feature myname=\"%s\"\n", EngineName);
    Send("feature san=1\n");
    Send("feature name=1\n");
    Send("feature ping=1 setboard=1 playother=1 usermove=0 time=1 draw=1 sigint=0 sigterm=0 reuse=1 analyze=1\n");
    Send("feature colors=0 ics=0 pause=0 nps=0 debug=1 memory=1 smp=1 exclude=1\n");
    Send("feature egt=\"gaviota,syzygy\" variants=\"normal,fischerandom\"\n");
    for (const EngineOption* o = engineOptions; o->name; o++)
        if (o->offers & OfferXboard) Send("feature option=\"%s\"\n", OptionFeature(*o).c_str());
    Send("feature done=1\n");
}

void HandlePing(char* argument) {
    char* cursor = argument;
    const char* number = NextToken(" \t", &cursor);
    if (number)
        Send("pong %s\n", number);
    else
        SendError("no number", "ping", nullptr);
}

void HandleNewGame(char* argument) {
    HandleNew(argument);
    searchLimits.depth = 0;
    engineSide = Black;
    ponderMove = 0;
    GameResumes();
}

void HandleXboardGo(char* argument) {
    HandleGo(argument);
    engineSide = currentPosition->ToMove;
}

void HandlePlayOther(char*) {
    forceMode = false;
    engineSide = currentPosition->ToMove ^ 1;
    engineState = easyMode ? StateInput : StatePonder;
}

void HandleSide(int side, const char* command) {
    if (!SetSideToMove(side)) {
        SendError("command not legal now", command, nullptr);
        return;
    }
    engineSide = side ^ 1;
}

void HandleWhite(char*) { HandleSide(White, "white"); }
void HandleBlack(char*) { HandleSide(Black, "black"); }

void HandleResult(char*) { resultReceived = true; }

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
void CheckedClock(const char* command, char* argument, CommandHandler set) {
    long long hundredths;
    if (WholeNumber(argument, &hundredths))
        set(argument);
    else
        SendError("not a number", command, argument);
}

void HandleXboardTime(char* argument) { CheckedClock("time", argument, HandleTime); }
void HandleXboardOtim(char* argument) { CheckedClock("otim", argument, HandleOtim); }

void HandleXboardSt(char* argument) {
    char* end = nullptr;
    double seconds = argument ? strtod(argument, &end) : 0;
    if (!argument || end == argument || end[strspn(end, " \t")] != '\0')
        SendError("not a number", "st", argument);
    else if (!(seconds > 0) || seconds > 1e6)
        SendError("value out of range", "st", argument);
    else
        HandleSt(argument);
}

void HandleSd(char* argument) {
    long long depth;
    if (!WholeNumber(argument, &depth))
        SendError("not a number", "sd", argument);
    else if (depth < 1 || depth > 1000)
        SendError("value out of range", "sd", argument);
    else
        searchLimits.depth = static_cast<int>(depth);
}

// "level MPS BASE INC": moves per control, minutes or minutes:seconds (what
// follows them is ignored, as the protocol asks), seconds of increment (a
// fraction allowed). Anything else changes nothing.
void HandleXboardLevel(char* argument) {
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
        HandleLevel(argument);
    else
        SendError("bad time control", "level", argument);
}

// "variant fischerandom" (or "normal"), sent after "new": the game starts
// again in that variant; the interface sends its start position next.
void HandleVariant(char* argument) {
    char* cursor = argument;
    const char* name = NextToken(" \t", &cursor);
    bool fischerandom = name && strcmp(name, "fischerandom") == 0;
    if (!fischerandom && !(name && strcmp(name, "normal") == 0)) {
        SendError("unsupported variant", "variant", name);
        return;
    }
    Position* p = NewPosition(InitialFen, fischerandom);
    p->BookMisses[White] = p->BookMisses[Black] = 0;
    ReplaceGame(p);
}

void HandleSetboard(char* argument) {
    // Either FEN form, in the variant of the game in play.
    bool chess960 = currentPosition->Chess960;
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
    ReplaceGame(p);
}

void HandleXboardEdit(char*) {
    Position* p = CopyPosition(currentPosition);
    EditPosition(p, true);
    if (!Playable(p)) {
        FreePosition(p);
        Send("tellusererror Illegal position\n");
        return;
    }
    ReplaceGame(p);
}

void HandleXboardUndo(char* argument) {
    if (currentPosition->Ply < 1) {
        SendError("command not legal now", "undo", nullptr);
        return;
    }
    HandleUndo(argument);
    GameResumes();
}

void HandleRemove(char* argument) {
    if (currentPosition->Ply < 2) {
        SendError("command not legal now", "remove", nullptr);
        return;
    }
    HandleUndo(argument);
    HandleUndo(argument);
    GameResumes();
}

void HandleHint(char*) {
    if (int move = HintMove()) Send("Hint: %s\n", MoveToSAN(currentPosition, move));
}

// The book's moves in the form xboard shows in a dialog: every line begins
// with a blank, an empty line ends the text.
void HandleXboardBook(char* argument) {
    SetCommentPrefix(" ");
    HandleBook(argument);
    SetCommentPrefix("# ");
    Send("\n");
}

void HandleMemory(char* argument) { ApplyNamedOption("Hash", "memory", argument); }
void HandleCores(char* argument) { ApplyNamedOption("Threads", "cores", argument); }

void HandleEgtpath(char* argument) {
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
    ApplyNamedOption(option, "egtpath", path);
}

void HandleXboardOption(char* argument) {
    if (!argument) {
        SendError("no option named", "option", nullptr);
        return;
    }
    if (const char* error = ApplyOptionText(argument)) SendError(error, "option", argument);
}

void ReportLine(const ThinkingLine& l) {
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
    if (postMode)
        SendNoLog("%d %d %u %lld %s%s\n", l.depth, XboardScore(l.score), l.time, l.nodes, PostedPv(text).c_str(), mark);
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

void EnterXboardMode() {
    // A prompt shown on the console is ended by an empty line.
    bool prompted = !OutputHeld() && !ProtocolMode();
    xboardMode = true;
    verbosity = 1;
    EnterProtocolMode("# ");
    if (prompted) Send("\n");
    searchReporter = &XboardReporter;
}

// Lines from the first iteration on: an interface records the score of
// every move, also of the quick ones.
const SearchReporter XboardReporter = {ConsoleSearchStart, ConsoleProgress, ReportLine, PrintStatistics, true};

int XboardScore(int score) {
    if (score > MateBound) return 100000 + MateMoves(score);
    if (score < -MateBound) return -100000 - MateMoves(score);
    return score / 10;
}

void RejectLine(const char* line) {
    const char* word = line + strspn(line, " \t\n\r");
    if (!*word) return;
    if (LooksLikeMove(word))
        Send("Illegal move: %s\n", word);
    else
        Send("Error (unknown command): %s\n", word);
}

bool GameEnded() { return resultReceived || GameResult(currentPosition); }

void AnnounceResult(const char* result) {
    Position* p = currentPosition;
    if (forceMode || engineState == StateAnalyze || resultReceived) return;
    if (announcedPly == p->Ply && announcedKey == p->HashKey) return;
    announcedPly = p->Ply;
    announcedKey = p->HashKey;
    Send("%s\n", result);
}
