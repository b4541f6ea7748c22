#include "records/eco.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "base/output.h"
#include "records/inputfile.h"

namespace {

// Plays the legal SAN words of a move line on p; other words are passed
// over. A line of at most 1023 characters holds far fewer moves than the history.
void PlayMoveLine(Position* p, char* line) {
    char* cursor = line;
    while (char* word = NextToken(" \n\r\t", &cursor)) {
        if (int move = ParseSAN(word, p)) MakeMove(p, move);
    }
}

// Reads the entries of text into db; false after a failed store (reported).
// The rest of an over-long line is dropped, so that the pairs stay in step.
bool StoreEntries(FILE* text, KeyValueDb* db) {
    char nameLine[1023], moveLine[1024];
    while (ReadFileLine(text, nameLine, sizeof nameLine)) {
        char* cursor = nameLine;
        NextToken(" \t", &cursor);
        char* name = NextToken("]\n\r", &cursor);
        Print(0, ".");
        if (!ReadFileLine(text, moveLine, sizeof moveLine)) break;
        // A name line with nothing after its first word names nothing: its
        // move line is read all the same, so the pairs stay in step.
        if (!name) continue;
        char stored[EcoTextSize];
        snprintf(stored, sizeof stored, "%s", name);
        Position* p = NewPosition(InitialFen);
        PlayMoveLine(p, moveLine);
        int error = PutRecord(db, p->HashKey, stored, static_cast<int>(strlen(stored)) + 1);
        FreePosition(p);
        if (error) {
            Print(0, "Problem storing data: %s\n", DatabaseError(error));
            return false;
        }
    }
    return true;
}

}  // namespace

void BuildEcoDatabase(LazyDatabase& eco, const char* file) {
    FILE* text = OpenInputFile(file);
    if (!text) {
        Print(0, "Can\u00b4t open file %s\n", file ? file : "");
        return;
    }
    // Lookups must not read the file while it is replaced.
    ReleaseDatabase(eco);
    int error = 0;
    KeyValueDb* db = BeginFileRebuild(eco.file, false, 0, &error);
    if (!db) {
        Print(0, "Can't open database: %s\n", DatabaseError(error));
        fclose(text);
        return;
    }
    bool complete = StoreEntries(text, db);
    fclose(text);
    if (FinishFileRebuild(eco.file, db, complete)) Print(0, "\nECO database created.\n");
}

const char* EcoLookup(LazyDatabase& eco, uint64_t key) {
    static char text[EcoTextSize];
    KeyValueDb* db = UseDatabase(eco);
    if (!db) return nullptr;
    int size = 0;
    if (GetRecordUpTo(db, key, text, EcoTextSize, &size) != 0) return nullptr;
    text[size > 0 ? size - 1 : 0] = '\0';
    return text;
}

bool GameEcoCode(LazyDatabase& eco, const Position* p, char* buffer) {
    // The codes name openings of standard chess.
    if (p->Chess960) return false;
    bool found = false;
    for (int i = 0; i <= p->Ply; i++) {
        uint64_t key = i < p->Ply ? p->GameLog[i].HashKey : p->HashKey;
        if (const char* text = EcoLookup(eco, key)) {
            strcpy(buffer, text);
            found = true;
        }
    }
    return found;
}
