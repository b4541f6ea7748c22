/*
 * Copies the frequent positions of the book into a second database. FlattenBook opens the source
 * and starts the rebuild, CopyFrequent moves the records in one cursor walk, and its result tells
 * FinishFileRebuild whether the copy is complete.
 */
#include "book/flatten.h"

#include "database/keyvaluedb.h"
#include "book/bookprobe.h"
#include "book/bookrecord.h"
#include "base/output.h"

namespace {

constexpr const char* FlatFile = "Book2.db";
constexpr int FlatCacheBytes = 8 << 20;

// Copies the records above threshold; false after a failure (reported).
bool CopyFrequent(KeyValueDb* book, KeyValueDb* flat, unsigned threshold) {
    int error = 0;
    DbCursor* cursor = OpenCursor(book, &error);
    if (!cursor) {
        Print(0, "Error creating cursor: %s\n", DatabaseError(error));
        return false;
    }
    Print(0, "Flattening book with threshold %u\n", threshold);
    int read = 0, written = 0;
    uint64_t key;
    unsigned char bytes[BookRecordSize];
    while (NextRecord(cursor, &key, bytes, BookRecordSize)) {
        read++;
        // The comparison is strict: threshold 5 drops a position with 5 games and keeps one with
        // 6.
        if (BookGames(DecodeBookRecord(bytes)) > threshold) {
            // Leaves the loop rather than the function, so the cursor is still closed and the
            // counts are printed before the error.
            if ((error = PutRecord(flat, key, bytes, BookRecordSize)) != 0) break;
            written++;
        }
        if (read % 10000 == 0) PrintNoLog(0, "Read %d entries, wrote %d entries\r", read, written);
    }
    Print(0, "Read %d entries, wrote %d entries\n", read, written);
    CloseCursor(cursor);
    if (error) Print(0, "Problem storing data: %s\n", DatabaseError(error));
    return !error;
}

}  // namespace

void FlattenBook(LazyDatabase& book, unsigned threshold) {
    KeyValueDb* source = UseDatabase(book);
    // Without a book no rebuild is begun, so an existing flat file stays as it is.
    if (!source) return;
    // Written afresh beside the old file, which stays until the copy is complete.
    int error = 0;
    KeyValueDb* flat = BeginFileRebuild(FlatFile, false, FlatCacheBytes, &error);
    if (!flat) {
        Print(0, "Error creating database: %s\n", DatabaseError(error));
        return;
    }
    FinishFileRebuild(FlatFile, flat, CopyFrequent(source, flat, threshold));
}
