#include "book/bookbuild.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/notation.h"
#include "book/bookprobe.h"
#include "book/bookrecord.h"
#include "base/output.h"
#include "records/eco.h"
#include "records/inputfile.h"
#include "records/pgnread.h"

namespace {

constexpr int BookCacheBytes = 20 << 20;
constexpr int TempCacheBytes = 16 << 20;
// Plies stored after the last position the ECO database knows.
constexpr int OpeningPlies = 20;

// The game's result from White's view, or false for a game that is not counted.
bool WhiteResult(const char* tag, int* result) {
    if (!strcmp(tag, "1-0")) *result = 1;
    else if (!strcmp(tag, "0-1")) *result = -1;
    else if (!strcmp(tag, "1/2-1/2")) *result = 0;
    else return false;
    return true;
}

// Replays one game from the initial position into temp. The ply counter
// runs on across games: a game's first positions are stored only while the
// ECO database knows them or the previous game left it low enough. False
// after a failed store (reported).
bool AddGame(LazyDatabase& eco, FILE* pgn, const PgnHeader& header, int result, KeyValueDb* temp, int* plies) {
    Position* p = NewPosition(InitialFen);
    char token[PgnTokenSize];
    bool stored = true;
    while (stored && NextPgnMove(pgn, token) == 0) {
        if (p->Ply >= MaxGamePly) continue;
        int move = ParseSAN(token, p);
        if (!move) continue;
        MakeMove(p, move);
        if (EcoLookup(eco, p->HashKey))
            *plies = 0;
        else if (++*plies > OpeningPlies)
            continue;
        if (p->ToMove == Black)
            stored = AddGameResult(temp, p->HashKey, result, header.whiteElo);
        else
            stored = AddGameResult(temp, p->HashKey, -result, header.blackElo);
    }
    FreePosition(p);
    return stored;
}

// Merges temp into book and closes it; false when either fails (reported).
bool MergeAndClose(KeyValueDb* temp, KeyValueDb* book) {
    bool merged = MergeIntoBook(temp, book);
    if (int error = CloseDatabase(temp)) {
        Print(0, "Problem with the temporary database: %s\n", DatabaseError(error));
        merged = false;
    }
    return merged;
}

// Counts the games of pgn into book through temporary databases; false
// when a temporary database cannot be made or a store or merge fails: a
// book that misses games must not replace the old one.
bool CountGames(LazyDatabase& eco, FILE* pgn, KeyValueDb* book, int level) {
    KeyValueDb* temp = CreateTempDatabase();
    if (!temp) return false;
    int plies = 0, games = 0;
    PgnHeader header;
    while (ReadPgnHeader(pgn, &header) == 0) {
        int result;
        if (!WhiteResult(header.result, &result)) continue;
        // The book holds standard chess: Chess960 games and those of other
        // variants are left out (also those Kiv autosaved).
        if (header.variant != PgnStandard) continue;
        if (!AddGame(eco, pgn, header, result, temp, &plies)) {
            CloseDatabase(temp);
            return false;
        }
        games++;
        if (games % 100 == 0) Print(0, ".");
        if (games % GamesPerMerge == 0) {
            Print(0, "(%d)\n", games);
            if (!MergeAndClose(temp, book) || !(temp = CreateTempDatabase())) return false;
        }
    }
    Print(level, "(%d)\n", games);
    return MergeAndClose(temp, book);
}

}  // namespace

KeyValueDb* CreateTempDatabase() {
    int error = 0;
    KeyValueDb* db = OpenDatabase(nullptr, DbAccess::Create, TempCacheBytes, false, &error);
    if (!db) Print(0, "Cannot create temporary database: %s\n", DatabaseError(error));
    return db;
}

bool AddGameResult(KeyValueDb* db, uint64_t key, int result, int elo) {
    unsigned char bytes[BookRecordSize];
    BookRecord record{};
    int size = 0;
    int code = GetRecordUpTo(db, key, bytes, BookRecordSize, &size);
    if (code == 0 && size != BookRecordSize) code = RecordWrongSize;
    if (code == 0) {
        record = DecodeBookRecord(bytes);
    } else if (code != RecordMissing) {
        Print(0, "Problem retrieving data: %s\n", DatabaseError(code));
        Print(0, "%d < %d\n", BookRecordSize, size);
        return false;
    }
    BookRecord game{result > 0, result < 0, result == 0, elo, elo != 0};
    AddBookRecord(record, game);
    EncodeBookRecord(record, bytes);
    if ((code = PutRecord(db, key, bytes, BookRecordSize)) != 0)
        Print(0, "Problem storing data: %s\n", DatabaseError(code));
    return code == 0;
}

bool MergeIntoBook(KeyValueDb* tempDb, KeyValueDb* bookDb) {
    int error = 0;
    DbCursor* cursor = OpenCursor(tempDb, &error);
    if (!cursor) {
        Print(0, "Error creating cursor: %s\n", DatabaseError(error));
        return false;
    }
    uint64_t key;
    unsigned char bytes[BookRecordSize];
    while (!error && NextRecord(cursor, &key, bytes, BookRecordSize)) {
        BookRecord record = DecodeBookRecord(bytes);
        unsigned char old[BookRecordSize];
        // A record of a foreign size in the book is replaced, not added to.
        if (GetRecord(bookDb, key, old, BookRecordSize) == 0) AddBookRecord(record, DecodeBookRecord(old));
        EncodeBookRecord(record, bytes);
        error = PutRecord(bookDb, key, bytes, BookRecordSize);
    }
    CloseCursor(cursor);
    if (error) Print(0, "Problem storing data: %s\n", DatabaseError(error));
    return !error;
}

bool BuildBook(Databases& databases, const char* path, int level) {
    FILE* pgn = OpenInputFile(path);
    if (!pgn) {
        Print(0, "Can't open bookfile.\n");
        return false;
    }
    ResetPgnReader();
    Print(level, "   Parsing PGN file %s. '.'= 100 Games\n", path);
    ReleaseDatabase(databases.book);
    int error = 0;
    KeyValueDb* book = BeginFileRebuild(databases.book.file, true, BookCacheBytes, &error);
    if (!book) {
        Print(0, "Can't open database: %s\n", DatabaseError(error));
        fclose(pgn);
        return false;
    }
    bool complete = CountGames(databases.eco, pgn, book, level);
    fclose(pgn);
    return FinishFileRebuild(databases.book.file, book, complete);
}
