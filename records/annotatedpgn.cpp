#include "records/annotatedpgn.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/stat.h>

#include "base/output.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/driver.h"
#include "search/scores.h"

namespace {

bool IsSymbolCharacter(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char* SkipBlanks(const char* c) { return c + strspn(c, " \t"); }

// Reads one tag pair "[Name "value"]" at c, the value with its escapes as
// written; the text after it, or null when it is no well-formed pair.
const char* ReadTagPair(const char* c, std::string* name, std::string* value) {
    c = SkipBlanks(c);
    if (*c != '[') return nullptr;
    c = SkipBlanks(c + 1);
    const char* start = c;
    while (IsSymbolCharacter(*c)) c++;
    name->assign(start, c);
    c = SkipBlanks(c);
    if (name->empty() || *c != '"') return nullptr;
    value->clear();
    for (c++; *c != '"'; c++) {
        if (static_cast<unsigned char>(*c) < ' ') return nullptr;  // also the end of the line
        if (*c == '\\') {
            if (c[1] != '\\' && c[1] != '"') return nullptr;
            *value += *c++;
        }
        *value += *c;
    }
    c = SkipBlanks(c + 1);
    return *c == ']' ? c + 1 : nullptr;
}

const char* ResultText(const char* result) {
    for (const char* marker : {"1-0", "0-1", "1/2-1/2"})
        if (strcmp(result, marker) == 0) return marker;
    return "*";
}

// "+0.35", "-1.20", "0.00" in pawns; "+M3" when White mates in three moves,
// "-M2" when Black mates in two.
const char* PgnScoreText(int whiteScore) {
    static char text[16];
    if (whiteScore > MateBound)
        snprintf(text, sizeof text, "+M%d", (Infinity - whiteScore + 1) / 2);
    else if (whiteScore < -MateBound)
        snprintf(text, sizeof text, "-M%d", (Infinity + whiteScore + 1) / 2);
    else {
        int centipawns = (whiteScore + (whiteScore < 0 ? -5 : 5)) / 10;
        int size = abs(centipawns);
        snprintf(text, sizeof text, "%s%d.%02d", centipawns > 0 ? "+" : centipawns < 0 ? "-" : "", size / 100,
                 size % 100);
    }
    return text;
}

// "{+0.35/12}": the score from White's side, whoever is to move.
void WriteComment(AnnotatedGame* game, const Position* p, int score, int depth) {
    char comment[40];
    snprintf(comment, sizeof comment, "{%s/%d}", PgnScoreText(p->ToMove == White ? score : -score), depth);
    WritePgnWord(game->text, comment);
    game->numberBlack = true;
}

// Searches p (a copy) with nothing shown: no thinking lines, and the time
// control's chatter kept to the log.
bool SilentSearch(const Position* p, SearchLine* line, const SearchRequest& request) {
    SearchRequest silent = request;
    silent.reporter = nullptr;
    int shown = verbosity;
    verbosity = std::min(shown, 1);
    SearchResult result = Think(p, silent);
    verbosity = shown;
    return TakeSearchLine(result, line);
}

// The score of the game's move for the side making it, and the depth (from
// p) it was searched to; false when no search gave one. Forced replies are
// played out first, since a position with one legal move is not searched.
bool ScoreMove(const Position* p, int move, int* score, int* depth, const SearchRequest& request) {
    Position* after = CopyPosition(p);
    MakeMove(after, move);
    int plies = 1;
    int legal[MaxMoves];
    int count;
    while ((count = GenLegal(after, legal)) == 1 && HistoryHasRoom(after)) {
        MakeMove(after, legal[0]);
        plies++;
    }
    SearchLine line;
    bool known = true;
    if (count == 0) {
        line.score = InCheck(after, after->ToMove) ? -Infinity : 0;
        line.depth = 0;
    } else {
        known = SilentSearch(after, &line, request);
    }
    FreePosition(after);
    if (!known) return false;
    // From the side to move plies later back to the side making the move,
    // mates one ply further away for each ply played out.
    int s = line.score;
    if (s > MateBound) s -= plies;
    if (s < -MateBound) s += plies;
    *score = plies % 2 ? -s : s;
    *depth = line.depth + plies;
    return true;
}

// "( 12. Nf3 {+0.80/11} Nf6 13. c4 )": Kiv's line in place of the game's
// move. It starts a line of its own: PGN readers as simple as Kiv's take a
// parenthesis for a variation only where it starts a word or a line, and
// here it follows a comment.
void WriteVariation(AnnotatedGame* game, Position* p, const SearchLine& line) {
    if (game->text.column > 0) {
        fprintf(game->text.file, "\n");
        game->text.column = 0;
    }
    WritePgnWord(game->text, "(");
    int made = 0;
    for (; made < line.length && HistoryHasRoom(p); made++) {
        WritePgnMove(game->text, p, line.moves[made], GamePly(p), game->numberBlack || made == 0);
        game->numberBlack = false;
        if (made == 0) WriteComment(game, p, line.score, line.depth);
        MakeMove(p, line.moves[made]);
    }
    while (made > 0) UnmakeMove(p, line.moves[--made]);
    WritePgnWord(game->text, ")");
    game->numberBlack = true;
}

}  // namespace

bool TakeSearchLine(const SearchResult& result, SearchLine* line) {
    if (result.lines.empty()) return false;
    const PrincipalVariation& pv = result.lines[0];
    int length = pv.length - (pv.endsIllegal ? 1 : 0);
    if (length <= 0) return false;
    std::copy(pv.moves, pv.moves + length, line->moves);
    line->length = length;
    line->score = pv.score;
    line->depth = pv.depth;
    return true;
}

std::string AnnotationFileName(const char* file) {
    std::string name = file;
    size_t base = name.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > base) name.resize(dot);
    return name + ".anno.pgn";
}

FILE* OpenAnnotationFile(FILE* in, const char* name) {
    struct stat input, output;
    if (fstat(fileno(in), &input) == 0 && stat(name, &output) == 0 && input.st_dev == output.st_dev &&
        input.st_ino == output.st_ino)
        return nullptr;
    return fopen(name, "w");
}

void BeginAnnotatedGame(AnnotatedGame* game, FILE* out, const std::string& tagLines, const char* result,
                        const Position* startPosition) {
    game->text = {out, 0};
    // A game that starts with Black to move starts with "1...".
    game->numberBlack = startPosition && startPosition->ToMove == Black;
    game->result = ResultText(result);
    bool resultWritten = false;
    size_t start = 0;
    while (start < tagLines.size()) {
        size_t end = tagLines.find('\n', start);
        if (end == std::string::npos) end = tagLines.size();
        std::string line = tagLines.substr(start, end - start);
        start = end + 1;
        std::string name, value;
        for (const char* c = line.c_str(); (c = ReadTagPair(c, &name, &value));) {
            if (name == "SetUp" || name == "FEN" || name == "Variant" || (name == "Result" && resultWritten)) continue;
            if (name == "Result") {
                value = game->result;
                resultWritten = true;
            }
            fprintf(out, "[%s \"%s\"]\n", name.c_str(), value.c_str());
        }
    }
    if (!resultWritten) fprintf(out, "[Result \"%s\"]\n", game->result.c_str());
    if (startPosition) WriteStartTags(out, startPosition);
    fprintf(out, "\n");
}

void WriteAnnotatedMove(AnnotatedGame* game, Position* p, int move, const SearchLine* best,
                        const SearchRequest& request) {
    WritePgnMove(game->text, p, move, GamePly(p), game->numberBlack);
    game->numberBlack = false;
    if (!best) return;
    int score = best->score, depth = best->depth;
    bool preferred = best->moves[0] != move;
    if (preferred && !ScoreMove(p, move, &score, &depth, request)) return;
    WriteComment(game, p, score, depth);
    if (preferred && best->score - score > AnnotationMargin) WriteVariation(game, p, *best);
}

void EndAnnotatedGame(AnnotatedGame* game) {
    fprintf(game->text.file, "%s\n\n", game->result.c_str());
    fflush(game->text.file);
}
