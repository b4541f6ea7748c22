#include "records/pgnread.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "base/text.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "records/inputfile.h"

namespace {

// The move reader's line survives between calls and games: after a result
// marker the rest of its line is worked through by the next call.
struct MoveReader {
    char line[1024];
    char* cursor = nullptr;
    bool active = false;  // the line still has text to work through
};

MoveReader reader;

// A rating tag value; anything that is not a positive number is no rating.
int RatingValue(const char* text) {
    long value = strtol(text, nullptr, 10);
    if (value <= 0) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The variant a Variant tag's value names, in the spellings programs use
// ("Chess960", "chess 960", "Fischerandom", "Fischer Random", "FRC").
PgnVariant VariantOf(const char* value) {
    std::string name;
    for (const char* c = value; *c; c++)
        if (isalnum(static_cast<unsigned char>(*c))) name += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    for (const char* standard : {"", "standard", "normal", "chess"})
        if (name == standard) return PgnStandard;
    for (const char* chess960 : {"chess960", "960", "fischerandom", "fischerrandom", "fischerrandomchess", "frc"})
        if (name == chess960) return PgnChess960;
    return PgnOtherVariant;
}

bool IsResultMarker(const char* word) {
    return !strcmp(word, "*") || !strcmp(word, "1-0") || !strcmp(word, "0-1") || !strcmp(word, "1/2-1/2");
}

// Reads the next line into the reader; false at the end of the file.
bool NextLine(FILE* file) {
    reader.active = fgets(reader.line, sizeof reader.line, file) != nullptr;
    reader.cursor = reader.line;
    return reader.active;
}

// Passes over a comment or a variation starting at the cursor, across lines
// as needed; false when the file ends inside it. Comments inside a
// variation are not told apart: only the parentheses are counted.
bool SkipBracketed(FILE* file) {
    bool comment = *reader.cursor == '{';
    long depth = 0;
    for (;;) {
        char c = *reader.cursor;
        if (!c) {
            if (!NextLine(file)) return false;
            continue;
        }
        reader.cursor++;
        if (comment) {
            if (c == '}') return true;
        } else if (c == '(') {
            depth++;
        } else if (c == ')' && --depth == 0) {
            return true;
        }
    }
}

}  // namespace

int ReadPgnHeader(FILE* file, PgnHeader* header, std::string* tagLines) {
    header->result[0] = '\0';
    header->whiteElo = header->blackElo = 0;
    header->variant = PgnStandard;
    header->fen[0] = '\0';
    if (tagLines) tagLines->clear();
    bool seenTag = false;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        if (line[0] != '[') {
            if (seenTag) return 0;
            continue;
        }
        seenTag = true;
        if (tagLines) *tagLines += line;
        char* cursor = line + 1;
        char* name = NextToken(" \"", &cursor);
        char* value = NextToken("\"", &cursor);
        if (!name || !value) continue;
        if (!strcmp(name, "Result"))
            snprintf(header->result, sizeof header->result, "%s", value);
        else if (!strcmp(name, "WhiteElo"))
            header->whiteElo = RatingValue(value);
        else if (!strcmp(name, "BlackElo"))
            header->blackElo = RatingValue(value);
        else if (!strcmp(name, "Variant"))
            header->variant = VariantOf(value);
        else if (!strcmp(name, "FEN"))
            snprintf(header->fen, sizeof header->fen, "%s", strlen(value) < sizeof header->fen ? value : "?");
    }
    return 1;
}

int NextPgnMove(FILE* file, char token[PgnTokenSize]) {
    for (;;) {
        if (!reader.active && !NextLine(file)) return 1;
        // Comments and variations count only right after a delimiter or at
        // the start of a line; elsewhere a brace is part of a word.
        if (*reader.cursor == '{' || *reader.cursor == '(') {
            if (!SkipBracketed(file)) return 1;
            continue;
        }
        char* word = NextToken(" .\n\r\t", &reader.cursor);
        if (!word) {
            reader.active = false;
            continue;
        }
        if (IsResultMarker(word)) return 1;
        if ((word[0] >= '0' && word[0] <= '9') || word[0] == '$') continue;
        if (strlen(word) >= PgnTokenSize) continue;
        strcpy(token, word);
        return 0;
    }
}

void ResetPgnReader() {
    reader.active = false;
    reader.cursor = nullptr;
}

namespace {

// Standard games are replayed from the initial position, their FEN tag
// unread; a Chess960 game from its FEN, else from the standard array.
const char* StartText(const PgnHeader& header) {
    return header.variant == PgnChess960 && header.fen[0] ? header.fen : InitialFen;
}

}  // namespace

Position* NewGamePosition(const PgnHeader& header) {
    if (header.variant == PgnOtherVariant) {
        Print(0, "The game is of a variant Kiv does not play.\n");
        return nullptr;
    }
    bool chess960 = header.variant == PgnChess960;
    if (const char* error = FenError(StartText(header), chess960)) {
        Print(0, "The game's FEN tag is no position to play from (%s): %s\n", error, header.fen);
        return nullptr;
    }
    Position* p = NewPosition(StartText(header), chess960);
    p->GameLog[0].Reversible = FenHalfMoveClock(StartText(header));
    return p;
}

bool LoadGame(Position* p, const char* file) {
    FILE* pgn = OpenInputFile(file);
    if (!pgn) {
        Print(0, "Couldn't open %s\n", file ? file : "");
        return false;
    }
    ResetPgnReader();
    PgnHeader header;
    if (ReadPgnHeader(pgn, &header) != 0) {
        Print(0, "No game in %s\n", file);
        fclose(pgn);
        return false;
    }
    Position* start = NewGamePosition(header);
    bool playable = start != nullptr;
    // A Chess960 game: p is set up as its start.
    if (start && start->Chess960) {
        p->Chess960 = start->Chess960;
        SetupPosition(p, StartText(header));
        p->GameLog[0].Reversible = start->GameLog[0].Reversible;
    }
    FreePosition(start);
    if (playable) {
        char token[PgnTokenSize];
        while (NextPgnMove(pgn, token) == 0) {
            if (p->Ply >= MaxGamePly) continue;
            if (int move = ParseSAN(token, p)) MakeMove(p, move);
        }
    }
    fclose(pgn);
    return playable;
}
