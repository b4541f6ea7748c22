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
// verified first, so that a damaged or foreign file is refused instead of
// read. On failure returns null with the code in *error. The library's own
// messages go to the log only, or nowhere when quiet is set.
KeyValueDb* OpenDatabase(const char* file, DbAccess access, int cacheBytes, bool quiet, int* error);
void CloseDatabase(KeyValueDb* db);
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

// A process-wide read handle of a database file, opened on first use and
// kept open. After a failed open it is tried again only when the file has
// changed (appeared, been replaced or rewritten), so that a missing or
// foreign file costs a status query per use, not an open.
struct LazyDatabase {
    const char* file;
    KeyValueDb* db = nullptr;
    bool writable = false;
    bool failed = false;
    dev_t failedDevice = 0;
    ino_t failedInode = 0;
    off_t failedSize = -1;
    long long failedChange = 0;
};
// The open handle (read-only unless writable was requested), or null.
KeyValueDb* UseDatabase(LazyDatabase& lazy);
// Opens the file for writing (creating it), reopening a read-only handle.
KeyValueDb* UseDatabaseForWriting(LazyDatabase& lazy, int* error);
// Closes the handle; the next use opens the file again.
void ReleaseDatabase(LazyDatabase& lazy);

// A database file is rebuilt under a side name and moved into place only when
// complete, so that a build killed at any moment leaves the old file intact.
// Starts the side file "<file>.new": a copy of file when keepContents is set
// and the file exists, else absent. 0 or a system error code.
int BeginFileRebuild(const char* file, bool keepContents);
// Flushes the side file to disk and renames it over file. 0 or an error code.
int CommitFileRebuild(const char* file);
// Removes the side file of an abandoned rebuild.
void AbandonFileRebuild(const char* file);
// The name of the side file (a static buffer).
const char* RebuildFileName(const char* file);
