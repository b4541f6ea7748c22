#include "frontend/uci.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/output.h"
#include "base/version.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "book/polyglot.h"
#include "frontend/options.h"
#include "frontend/bench.h"
#include "frontend/engine.h"
#include "frontend/ucireport.h"
#include "search/driver.h"
#include "search/running.h"
#include "search/search.h"
#include "strength/strength.h"

namespace {

// Deeper counts would not end in any useful time.
constexpr int MaxUciPerftDepth = 12;
// Long enough for a position line of a whole game in full.
constexpr int UciLineSize = 65536;

using Words = std::vector<std::string>;

// A UCI session on an engine: its position, its book counts, and what
// happened while a "go" ran. It is its searches' input poll: while one
// runs, it reads every waiting line.
struct UciSession final : SearchInput {
    explicit UciSession(Engine& owner) : engine(owner) {}
    ~UciSession() { FreePosition(game); }
    int Poll(RunningSearch& search) override;

    Engine& engine;
    // The position of the last good "position" command; none before it.
    Position* game = nullptr;
    // Whether game was reached from the initial position (the book plays only there).
    bool gameFromStart = false;
    // When the book is asked, as in a console game.
    BookMisses bookMisses = BookMisses::FromStart();
    bool stopRequested = false;
    bool ponderHitSeen = false;
    bool quitRequested = false;
    // A command that came during a search: it ended the search and runs after it.
    std::string pendingLine;
    char line[UciLineSize];
};

Words SplitWords(const char* line) {
    Words words;
    for (const char* c = line;;) {
        c += strspn(c, " \t\r\n");
        if (!*c) return words;
        size_t length = strcspn(c, " \t\r\n");
        words.emplace_back(c, length);
        c += length;
    }
}

std::string JoinWords(const Words& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; i++) text += (i > from ? " " : "") + words[i];
    return text;
}

// A move in UCI's text, strictly: four or five characters, the fifth a
// promotion piece exactly when the move promotes (in either case: UCI
// writes it small, some interfaces capital). 0 when it is no legal move.
int ParseUciMove(Position* p, const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return 0;
    for (int i = 0; i < 4; i += 2)
        if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return 0;
    if (text.size() == 5 && !strchr("qrbnQRBN", text[4])) return 0;
    int move = ParseCoordinates(p, text.c_str());
    if (!move || (text.size() == 5) != ((move & MovePromoAny) != 0)) return 0;
    return move;
}

// Reads a whole-number word into *value, limited to [low, high].
bool ReadNumber(const std::string& word, long long low, long long high, long long* value) {
    char* end;
    long long number = strtoll(word.c_str(), &end, 10);
    if (word.empty() || *end) return false;
    *value = number < low ? low : number > high ? high : number;
    return true;
}

// The option line of a row of the options table (a file or path is a string to UCI).
void SendOption(const Engine& engine, const EngineOption& o) {
    switch (o.kind) {
        case OptionSpin:
            SendUci("option name %s type spin default %d min %d max %d", o.name, o.number(engine), o.low, o.high);
            break;
        case OptionCheck:
            SendUci("option name %s type check default %s", o.name, o.number(engine) ? "true" : "false");
            break;
        case OptionString:
        case OptionFile:
        case OptionPath: {
            const char* text = o.text(engine);
            SendUci("option name %s type string default %s", o.name, *text ? text : "<empty>");
            break;
        }
        case OptionButton:
            SendUci("option name %s type button", o.name);
            break;
    }
}

void SendIdentity(const Engine& engine) {
    SendUci("id name %s", EngineName);
    SendUci("id author the Kiv developers");
    for (const EngineOption* o = engineOptions; o->name; o++)
        if (o->offers & OfferUci) SendOption(engine, *o);
    SendUci("uciok");
}

// ---- The commands. Each gets the words after its name.

bool HandleIdentify(UciSession& s, const Words&, size_t) {
    SendIdentity(s.engine);
    return true;
}

bool HandleIsReady(UciSession&, const Words&, size_t) {
    SendUci("readyok");
    return true;
}

bool HandleQuiet(UciSession&, const Words&, size_t) { return true; }

// setoption name NAME [value VALUE]: names and values may hold blanks.
bool HandleSetOption(UciSession& s, const Words& words, size_t at) {
    size_t end = words.size(), valueAt = at + 1;
    while (valueAt < end && words[valueAt] != "value") valueAt++;
    if (at >= end || words[at] != "name" || valueAt == at + 1) {
        SendUci("info string error: setoption needs name NAME [value VALUE]");
        return true;
    }
    std::string name = JoinWords(words, at + 1, valueAt);
    const EngineOption* o = FindOption(name.c_str(), true);
    if (!o || !(o->offers & OfferUci)) {
        SendUci("info string error: unknown option %s", name.c_str());
        return true;
    }
    bool valued = valueAt < end;
    std::string value = JoinWords(words, valueAt + 1, end);
    // UCI writes an empty string as <empty>.
    if (value == "<empty>") value.clear();
    if (const char* error = ApplyOption(s.engine, *o, valued ? value.c_str() : nullptr))
        SendUci("info string error: option %s: %s; unchanged", o->name, error);
    return true;
}

bool HandleNewGame(UciSession& s, const Words&, size_t) {
    s.bookMisses = BookMisses::FromStart();
    return true;
}

// position startpos|fen FEN [moves M...]: all or nothing.
bool HandlePosition(UciSession& s, const Words& words, size_t at) {
    size_t end = words.size();
    Position* p = nullptr;
    bool fromStart = false;
    if (at < end && words[at] == "startpos") {
        p = NewPosition(InitialFen, s.engine.uciChess960);
        fromStart = true;
        at++;
    } else if (at < end && words[at] == "fen") {
        size_t fenEnd = at + 1;
        while (fenEnd < end && words[fenEnd] != "moves") fenEnd++;
        std::string fen = JoinWords(words, at + 1, fenEnd);
        if (const char* error = FenError(fen.c_str(), s.engine.uciChess960)) {
            // A Chess960 position sent without the option on says so.
            bool chess960 = !s.engine.uciChess960 && !FenError(fen.c_str(), true);
            SendUci("info string error: illegal FEN (%s%s): %s; the position is unchanged", error,
                    chess960 ? "; a Chess960 position needs UCI_Chess960 set to true" : "", fen.c_str());
            return true;
        }
        p = NewPosition(fen.c_str(), s.engine.uciChess960);
        // The fifty-move count goes on from the FEN's, as the tables' ranking of root moves needs.
        p->GameLog[0].Reversible = FenHalfMoveClock(fen.c_str());
        at = fenEnd;
    } else {
        SendUci("info string error: position needs startpos or fen; the position is unchanged");
        return true;
    }
    if (at < end && words[at] != "moves") {
        SendUci("info string error: position: %s where moves was expected; the position is unchanged",
                words[at].c_str());
        FreePosition(p);
        return true;
    }
    for (size_t i = at + 1; i < end; i++) {
        int move = p->Ply < MaxGamePly ? ParseUciMove(p, words[i]) : 0;
        if (!move) {
            SendUci("info string error: %s (move %zu of the list) is %s; the position is unchanged", words[i].c_str(),
                    i - at, p->Ply < MaxGamePly ? "not a legal move" : "beyond the longest game Kiv keeps");
            FreePosition(p);
            return true;
        }
        MakeMove(p, move);
    }
    // A game from the start that does not go on from the last one is a new one.
    if (fromStart && (!s.gameFromStart || !s.game || p->Ply < s.game->Ply)) s.bookMisses = BookMisses::FromStart();
    FreePosition(s.game);
    s.game = p;
    s.gameFromStart = fromStart;
    return true;
}

// The parameters of a "go".
struct GoRequest {
    bool infinite = false;
    bool ponder = false;
    long long depth = 0, nodes = 0, mate = 0, moveTime = 0;
    // The clocks by colour, and whether the interface sent them.
    long long time[2] = {0, 0}, increment[2] = {0, 0}, movesToGo = 0;
    bool timed[2] = {false, false};
    std::vector<int> searchMoves;
};

constexpr const char* GoWords[] = {"searchmoves", "ponder", "wtime", "btime",    "winc",    "binc",    "movestogo",
                                   "depth",       "nodes",  "mate",  "movetime", "infinite"};

bool IsGoWord(const std::string& word) {
    for (const char* w : GoWords)
        if (word == w) return true;
    return false;
}

GoRequest ReadGo(UciSession& s, const Words& words, size_t at) {
    GoRequest go;
    constexpr long long Big = 1LL << 40;
    // Clocks may be overdrawn; the clock code makes any time safe.
    struct NumberWord {
        const char* name;
        long long* value;
        long long low, high;  // values outside are refused
        bool* given;
    } numbers[] = {
        {"wtime", &go.time[White], -Big, Big, &go.timed[White]},
        {"btime", &go.time[Black], -Big, Big, &go.timed[Black]},
        {"winc", &go.increment[White], -Big, Big, nullptr},
        {"binc", &go.increment[Black], -Big, Big, nullptr},
        {"movestogo", &go.movesToGo, 0, 1000000, nullptr},
        {"depth", &go.depth, 1, 1000, nullptr},
        {"nodes", &go.nodes, 1, Big, nullptr},
        {"mate", &go.mate, 1, 1000, nullptr},
        {"movetime", &go.moveTime, 1, Big, nullptr},
    };
    for (size_t i = at; i < words.size(); i++) {
        const std::string& word = words[i];
        if (word == "infinite") {
            go.infinite = true;
        } else if (word == "ponder") {
            go.ponder = true;
        } else if (word == "searchmoves") {
            while (i + 1 < words.size() && !IsGoWord(words[i + 1])) {
                const std::string& text = words[++i];
                if (int move = ParseUciMove(s.game, text))
                    go.searchMoves.push_back(move);
                else
                    SendUci("info string error: searchmoves: %s is not a legal move; left out", text.c_str());
            }
        } else {
            NumberWord* n = nullptr;
            for (NumberWord& candidate : numbers)
                if (word == candidate.name) n = &candidate;
            if (!n) {
                SendUci("info string error: go: unknown word %s; ignored", word.c_str());
                continue;
            }
            long long value;
            if (i + 1 < words.size() && ReadNumber(words[i + 1], -Big, Big, &value)) {
                i++;
                if (value >= n->low && value <= n->high) {
                    *n->value = value;
                    if (n->given) *n->given = true;
                } else
                    SendUci("info string error: go: %s %lld is out of range; ignored", n->name, value);
            } else {
                SendUci("info string error: go: %s needs a number; ignored", n->name);
            }
        }
    }
    return go;
}

// The search a go asks for: its mode, its limits and its clocks. A limit
// sent without a clock or a move time is the only bound: what UCI does not
// send does not bound the search. A go with nothing at all searches on the
// clocks last set.
SearchRequest SearchFor(UciSession& s, const GoRequest& go) {
    bool clocks = go.timed[White] || go.timed[Black];
    if (clocks) {
        // A clock not sent is taken to read as the other.
        long long white = go.timed[White] ? go.time[White] : go.time[Black];
        long long black = go.timed[Black] ? go.time[Black] : go.time[White];
        s.engine.clock.SetClocks(s.game->ToMove, white, black, go.increment[White], go.increment[Black],
                            static_cast<int>(go.movesToGo));
    }
    SearchRequest request = s.engine.NewSearchRequest(go.ponder ? ModePonder : go.infinite ? ModeAnalyze : ModeNormal);
    SearchLimits& limits = request.limits;
    limits = SearchLimits{};
    limits.depth = static_cast<int>(go.depth);
    limits.nodes = go.nodes;
    limits.moveTime = go.moveTime;
    limits.mate = static_cast<int>(go.mate);
    bool bounded = go.depth || go.nodes || go.mate;
    limits.infinite = go.infinite || go.ponder || (bounded && !clocks && !go.moveTime);
    if (!go.searchMoves.empty()) {
        request.limitRootMoves = true;
        request.rootMoves = go.searchMoves;
    }
    return request;
}

// The book's move for the game, when the book may play it.
int BookMove(UciSession& s, const GoRequest& go) {
    bool analysis = go.infinite || go.depth || go.nodes || go.mate || !go.searchMoves.empty();
    if (!s.engine.bookEnabled || !s.gameFromStart || analysis) return 0;
    return AskBook(s.bookMisses, s.engine.polyglot, s.engine.databases, s.game);
}

// The reply to expect after move: from the search, else from the table.
int PonderReply(UciSession& s, int move, int searchReply) {
    Position* p = CopyPosition(s.game);
    int reply = searchReply;
    MakeMove(p, move);
    if (!IsLegal(p, reply)) {
        UnmakeMove(p, move);
        reply = TableReply(s.engine.searcher.transTable, p, move);
        MakeMove(p, move);
    }
    if (!IsLegal(p, reply)) reply = 0;
    FreePosition(p);
    return reply;
}

// The bestmove of a search on a board without a legal move: mate or stalemate.
void ReportNoMove(UciSession& s) {
    if (InCheck(s.game, s.game->ToMove))
        SendUci("info depth 0 score mate 0");
    else
        SendUci("info depth 0 score cp 0");
}

void WaitForStop(UciSession& s);

// go perft N: the leaves under each move and their sum, in the form move
// generators are tested with ("e2e4: 20", an empty line, "Nodes searched: N").
void Divide(UciSession& s, const Words& words, size_t at) {
    long long depth = 0;
    if (at + 1 != words.size() || !ReadNumber(words[at], 1, MaxUciPerftDepth, &depth) ||
        std::to_string(depth) != words[at] || s.game->Ply + depth >= GameLogSize) {
        SendUci("info string error: go perft needs one depth, 1 to %d", MaxUciPerftDepth);
        return;
    }
    int moves[MaxMoves];
    uint64_t leaves[MaxMoves], total = 0;
    int count = PerftByMove(s.game, static_cast<int>(depth), moves, leaves);
    for (int i = 0; i < count; i++) {
        SendUci("%s: %llu", UciMoveText(s.game, moves[i]).text, static_cast<unsigned long long>(leaves[i]));
        total += leaves[i];
    }
    SendUci("\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
}

bool HandleGo(UciSession& s, const Words& words, size_t at) {
    if (!s.game) {
        SendUci("info string error: go without a position; send position startpos or position fen first");
        SendUci("bestmove 0000");
        return true;
    }
    if (at < words.size() && words[at] == "perft") {
        Divide(s, words, at + 1);
        return true;
    }
    GoRequest go = ReadGo(s, words, at);
    s.stopRequested = s.ponderHitSeen = false;
    SearchRequest request = SearchFor(s, go);
    s.engine.lastSearchMode = request.mode;
    int move = BookMove(s, go);
    int searchReply = 0;
    if (!move) {
        SearchResult result = ThinkAtStrength(s.game, request, s.engine.strength);
        s.engine.lastSearchMode = result.mode;
        move = result.bestMove;
        searchReply = result.ponderMove;
    }
    if (!move && !s.quitRequested) ReportNoMove(s);
    // An infinite or pondering search answers only when told to.
    if ((go.infinite || (go.ponder && !s.ponderHitSeen)) && !s.stopRequested && !s.quitRequested) WaitForStop(s);
    if (s.quitRequested) return false;
    int reply = move ? PonderReply(s, move, searchReply) : 0;
    if (reply)
        SendUci("bestmove %s ponder %s", UciMoveText(s.game, move).text, UciMoveText(s.game, reply).text);
    else
        SendUci("bestmove %s", UciMoveText(s.game, move).text);
    return true;
}

struct UciCommand {
    const char* name;
    bool (*run)(UciSession& session, const Words& words, size_t at);  // false: the session ends
    bool duringSearch;                            // answered while a search runs
};

bool HandleQuit(UciSession&, const Words&, size_t) { return false; }

// bench: the testers' bench (frontend/bench.h), not part of UCI itself.
bool HandleUciBench(UciSession& s, const Words&, size_t) {
    HandleBench(s.engine, nullptr);
    return true;
}

constexpr UciCommand UciCommands[] = {
    {"uci", HandleIdentify, false},
    {"debug", HandleQuiet, true},
    {"isready", HandleIsReady, true},
    {"register", HandleQuiet, true},
    {"setoption", HandleSetOption, false},
    {"ucinewgame", HandleNewGame, false},
    {"position", HandlePosition, false},
    {"go", HandleGo, false},
    {"stop", HandleQuiet, true},
    {"ponderhit", HandleQuiet, true},
    {"quit", HandleQuit, true},
    {"bench", HandleUciBench, false},
};

// The command a line names: its first word that is a command (words before
// it are ignored, as UCI asks), or none; *at gets the index after it.
const UciCommand* FindCommand(const Words& words, size_t* at) {
    for (size_t i = 0; i < words.size(); i++)
        for (const UciCommand& c : UciCommands)
            if (words[i] == c.name) {
                *at = i + 1;
                return &c;
            }
    return nullptr;
}

// A line read while a go runs (its search, or null once it has ended and
// the go waits for its stop); true when the search must end.
bool HandleSearchLine(UciSession& s, const char* line, RunningSearch* search) {
    Words words = SplitWords(line);
    size_t at;
    const UciCommand* c = FindCommand(words, &at);
    if (!c) {
        if (!words.empty()) SendUci("info string error: unknown command: %s", JoinWords(words, 0, words.size()).c_str());
        return false;
    }
    std::string name = c->name;
    if (name == "stop") {
        s.stopRequested = true;
        return true;
    }
    if (name == "quit") {
        s.quitRequested = true;
        return true;
    }
    if (name == "ponderhit") {
        if ((search ? search->Mode() : s.engine.lastSearchMode) != ModePonder) return false;
        s.ponderHitSeen = true;
        return !search || search->PonderHit(s.engine.clock);
    }
    if (c->duringSearch) return !c->run(s, words, at);
    // Anything else means the interface takes the search for over.
    s.pendingLine = line;
    s.stopRequested = true;
    return true;
}

int UciSession::Poll(RunningSearch& search) {
    UciSession& s = *this;
    while (s.engine.reader.Readable()) {
        if (!s.engine.reader.ReadLine(s.line, sizeof s.line)) {
            s.quitRequested = true;
            return 1;
        }
        if (HandleSearchLine(s, s.line, &search)) return 1;
    }
    return -1;
}

// After a search that has ended on its own: waits for its stop or ponder hit.
void WaitForStop(UciSession& s) {
    for (;;) {
        if (!s.engine.reader.ReadLine(s.line, sizeof s.line)) {
            s.quitRequested = true;
            return;
        }
        if (HandleSearchLine(s, s.line, nullptr)) return;
    }
}

bool NextLine(UciSession& s, std::string& line) {
    if (!s.pendingLine.empty()) {
        line.swap(s.pendingLine);
        s.pendingLine.clear();
        return true;
    }
    if (!s.engine.reader.ReadLine(s.line, sizeof s.line)) return false;
    line = s.line;
    return true;
}

}  // namespace

void HandleUci(Engine& engine, char*) {
    // Chatter stays in the log or goes out as info strings; the empty line
    // ends a prompt the console showed.
    bool prompted = !OutputHeld() && !ProtocolMode();
    verbosity = 1;
    EnterProtocolMode("info string ");
    if (prompted) Send("\n");
    UciSession session(engine);
    engine.reporter = &UciReporter;
    engine.input = &session;
    SendIdentity(engine);
    std::string line;
    while (NextLine(session, line)) {
        Words words = SplitWords(line.c_str());
        size_t at;
        const UciCommand* c = FindCommand(words, &at);
        if (!c) {
            if (!words.empty()) SendUci("info string error: unknown command: %s", JoinWords(words, 0, words.size()).c_str());
            continue;
        }
        if (!c->run(session, words, at)) break;
    }
    engine.input = &engine.consoleInput;
    engine.state = StateQuit;
}
