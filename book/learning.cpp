#include "book/learning.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "book/bookbuild.h"
#include "base/output.h"
#include "records/inputfile.h"
#include "records/pgnwrite.h"

namespace {

// The rebuild of Learn.db that stores go into: one for a whole preference
// file, or one per store outside of it. A rebuild that could not begin
// keeps its error, which every store then reports.
struct LearnRebuild {
    const char* file = nullptr;
    KeyValueDb* db = nullptr;
    int error = 0;
    bool complete = true;
    bool active = false;
};

LearnRebuild rebuild;

void BeginLearnRebuild(LazyDatabase& learn) {
    // Lookups must not read the file while it is replaced.
    ReleaseDatabase(learn);
    rebuild = LearnRebuild{learn.file};
    rebuild.db = BeginFileRebuild(learn.file, true, 0, &rebuild.error);
    rebuild.active = true;
}

void FinishLearnRebuild() {
    if (rebuild.db) FinishFileRebuild(rebuild.file, rebuild.db, rebuild.complete);
    rebuild = LearnRebuild{};
}

void EncodeLearnRecord(const LearnRecord& r, unsigned char bytes[LearnRecordSize]) {
    for (int i = 0; i < 4; i++) {
        bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(r.flags) >> (8 * i));
        bytes[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(r.value) >> (8 * i));
    }
}

LearnRecord DecodeLearnRecord(const unsigned char bytes[LearnRecordSize]) {
    uint32_t flags = 0, value = 0;
    for (int i = 0; i < 4; i++) {
        flags |= uint32_t(bytes[i]) << (8 * i);
        value |= uint32_t(bytes[4 + i]) << (8 * i);
    }
    return {static_cast<int32_t>(flags), static_cast<int32_t>(value)};
}

// The move a preference word names (mark removed) in p, or 0.
int ParsePreference(char* word, Position* p, int* flag) {
    size_t length = strlen(word);
    *flag = 0;
    if (word[length - 1] == '!') *flag = LearnPreferred;
    if (word[length - 1] == '?') *flag = LearnAvoided;
    if (*flag) word[length - 1] = '\0';
    int move = ParseSAN(word, p);
    return move ? move : ParseCoordinates(p, word);
}

// A line of at most 1023 characters holds far fewer moves than the history.
void ReadPreferenceLine(LazyDatabase& learn, char* line) {
    Position* p = NewPosition(InitialFen);
    char* cursor = line;
    while (char* word = NextToken(" \t\r\n", &cursor)) {
        int flag;
        int move = ParsePreference(word, p, &flag);
        if (!move) {
            Print(0, "can't parse >%s<\n", word);
            break;
        }
        Print(0, "%s ", MoveToSAN(p, move));
        MakeMove(p, move);
        if (flag) PutLearnEntry(learn, p->HashKey, 0, flag);
    }
    Print(0, "\n");
    FreePosition(p);
}

}  // namespace

bool LearnLookup(LazyDatabase& learn, uint64_t key, LearnRecord* record) {
    KeyValueDb* db = UseDatabase(learn);
    unsigned char bytes[LearnRecordSize];
    if (!db || GetRecord(db, key, bytes, LearnRecordSize) != 0) return false;
    *record = DecodeLearnRecord(bytes);
    return true;
}

void PutLearnEntry(LazyDatabase& learn, uint64_t key, int32_t value, int32_t flags) {
    bool single = !rebuild.active;
    if (single) BeginLearnRebuild(learn);
    unsigned char bytes[LearnRecordSize];
    EncodeLearnRecord({flags, value}, bytes);
    int error = rebuild.db ? PutRecord(rebuild.db, key, bytes, LearnRecordSize) : rebuild.error;
    if (error) {
        Print(0, "PutLearnEntry failed: %s\n", DatabaseError(error));
        rebuild.complete = false;
    }
    if (single) FinishLearnRebuild();
}

void LoadPreferences(LazyDatabase& learn, const char* path) {
    FILE* file = OpenInputFile(path);
    if (!file) {
        Print(0, "Can't open learn file %s\n", path ? path : "");
        return;
    }
    BeginLearnRebuild(learn);
    char line[1024];
    while (ReadFileLine(file, line, sizeof line))
        if (line[0] != '#') ReadPreferenceLine(learn, line);
    fclose(file);
    FinishLearnRebuild();
}

void LearnFromSaveFiles(Databases& databases) {
    for (int n = 0;; n++) {
        char name[32];
        snprintf(name, sizeof name, "save_%03d.pgn", n);
        struct stat status;
        if (stat(name, &status) != 0) return;
        // The game of another Kiv in this directory is not over yet.
        int lock = -1;
        if (HeldByAnotherKiv(name, &lock)) continue;
        Print(2, "Book learning with save file %s\n", name);
        bool learned = BuildBook(databases, name, 9);
        if (learned) remove(name);
        if (lock >= 0) close(lock);
        if (!learned) return;
    }
}
