// The one gateway to the key/value database library: B-tree files keyed by
// 64-bit position keys, stored as eight little-endian bytes so that the
// files read the same on every machine.
#pragma once

#include <cstdint>
#include <sys/types.h>

struct KeyValueDb;  // an open database
struct DbCursor;    // a walk over all records of a database

// Result codes besides 0 (success) and the library's own error codes.
constexpr int RecordMissing = -30988;  // the key is not in the database
constexpr int RecordWrongSize = -1;    // a record that is not of the size asked for

enum class DbAccess { ReadOnly, Create };

// Opens a B-tree file (a temporary database when file is null) with the
// given cache size (0 for the library's default). An existing file is
// verified first, in a child process, so that a damaged or foreign file is
// refused instead of read and cannot take the engine down. On failure
// returns null with the code in *error. The library's own messages go to
// the log only, or nowhere when quiet is set.
KeyValueDb* OpenDatabase(const char* file, DbAccess access, int cacheBytes, bool quiet, int* error);
// Closes the database (null is allowed), writing out what the library still
// holds: 0 or an error code (a full disk, for one).
int CloseDatabase(KeyValueDb* db);
// Fetches the record of key into value: 0 when it holds exactly size bytes,
// RecordMissing, RecordWrongSize, or a library error code.
int GetRecord(KeyValueDb* db, uint64_t key, void* value, int size);
// Fetches a record of up to capacity bytes; *size receives its length.
int GetRecordUpTo(KeyValueDb* db, uint64_t key, void* value, int capacity, int* size);
// Stores (replacing) the record of key: 0 or an error code.
int PutRecord(KeyValueDb* db, uint64_t key, const void* value, int size);
// The text of a result code (library, system or ours).
const char* DatabaseError(int code);

// Walks from the first record to the last in key order.
DbCursor* OpenCursor(KeyValueDb* db, int* error);
// The next record of exactly size bytes (records of other sizes are passed
// over); false at the end or on an error.
bool NextRecord(DbCursor* cursor, uint64_t* key, void* value, int size);
void CloseCursor(DbCursor* cursor);

// A read handle of a database file, opened on first use and kept open
// until released or destroyed. After a failed open it is tried again only
// when the file has changed (appeared, been replaced or rewritten), so that
// a missing or foreign file costs a status query per use, not an open; a
// file that is there but cannot be used is reported once per such change.
struct LazyDatabase {
    explicit LazyDatabase(const char* file) : file(file) {}
    ~LazyDatabase();
    LazyDatabase(const LazyDatabase&) = delete;
    LazyDatabase& operator=(const LazyDatabase&) = delete;

    const char* file;
    KeyValueDb* db = nullptr;
    bool failed = false;
    dev_t failedDevice = 0;
    ino_t failedInode = 0;
    off_t failedSize = -1;
    long long failedChange = 0;
};
// The read-only handle, or null.
KeyValueDb* UseDatabase(LazyDatabase& lazy);
// Closes the handle; the next use opens the file again.
void ReleaseDatabase(LazyDatabase& lazy);

// A database file is only ever written through a rebuild: under a side name
// "<file>.new", moved into place only when complete, so that a build killed
// at any moment, or one that meets a full disk, leaves the old file intact.
// A rebuild holds the lock of its directory's database set, which every
// Kiv process takes for its rebuilds (the second one waits, and says so).
// Begins one: takes the lock and opens the side file for writing, a copy of
// file when keepContents is set and the file exists, else empty. Null (with
// *error, the lock released, nothing left behind) on failure.
KeyValueDb* BeginFileRebuild(const char* file, bool keepContents, int cacheBytes, int* error);
// Ends it: closes db and, when complete and every write succeeded, flushes
// the side file to disk and renames it over file; otherwise removes the side
// file and says that file is left as it was. Releases the lock. True when
// file was replaced.
bool FinishFileRebuild(const char* file, KeyValueDb* db, bool complete);
