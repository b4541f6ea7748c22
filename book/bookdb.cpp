/*
 * Wraps the database library's handles and cursors, and replaces database files through a side
 * file. OpenDatabase verifies a file before opening it; the get, put and cursor functions then
 * translate between 64-bit keys and the library's byte entries. A LazyDatabase holds one handle
 * that UseDatabase opens on demand, and after a failure it remembers the file state that failed. A
 * rebuild runs in order: BeginFileRebuild, writing and closing the side file, then
 * CommitFileRebuild or AbandonFileRebuild.
 */
#include "book/bookdb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <db.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/output.h"

// The header spells the code as a plain number because it does not include db.h, so the match can
// only be checked here.
static_assert(RecordMissing == DB_NOTFOUND, "RecordMissing must be the library's not-found code");

struct KeyValueDb {
    DB* handle;
};

struct DbCursor {
    DBC* handle;
};

namespace {

// Lowest byte first: key 0x0102 becomes 02 01 00 00 00 00 00 00. The library's default order
// compares bytes from the first on, so a cursor meets key 256 (00 01 ...) before key 1 (01 00
// ...).
void EncodeKey(uint64_t key, unsigned char bytes[8]) {
    for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
}

uint64_t DecodeKey(const unsigned char bytes[8]) {
    uint64_t key = 0;
    for (int i = 0; i < 8; i++) key |= uint64_t(bytes[i]) << (8 * i);
    return key;
}

// The entry points at the caller's bytes, which must outlive the library call. The library
// requires unused fields to be zero, hence the memset.
DBT KeyEntry(unsigned char bytes[8]) {
    DBT entry;
    memset(&entry, 0, sizeof entry);
    entry.data = bytes;
    entry.size = 8;
    return entry;
}

// The library reports refused files and failed calls through this hook
// instead of writing to stderr.
void LogLibraryMessage(const DB_ENV*, const char*, const char* message) { Print(9, "%s\n", message); }
void DropLibraryMessage(const DB_ENV*, const char*, const char*) {}

// Writes all of buffer; false with errno set on failure.
bool WriteAll(int fd, const char* buffer, ssize_t length) {
    // A single write may store only part of the buffer, so the loop goes on from where it stopped.
    while (length > 0) {
        ssize_t written = write(fd, buffer, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        buffer += written;
        length -= written;
    }
    return true;
}

// Copies from into a new file to; 0 or a system error code. Only a regular
// file is copied: a pipe or a device could block or never end.
int CopyFile(const char* from, const char* to) {
    struct stat status;
    if (stat(from, &status) != 0) return errno;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    int in = open(from, O_RDONLY);
    if (in < 0) return errno;
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        if (!WriteAll(out, buffer, got)) {
            // A write that returns 0 need not set errno; EIO keeps such a failure from being
            // returned as 0, which means success.
            error = errno ? errno : EIO;
            break;
        }
    }
    close(in);
    // Closing can report a delayed write error, so it counts as a failed copy unless an earlier
    // error is already held.
    if (close(out) != 0 && !error) error = errno;
    if (error) unlink(to);
    return error;
}

int SyncPath(const char* path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return errno;
    int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// Gives "books" for "books/a.db", "/" for "/a.db" and "." for "a.db", so the result can always be
// opened as a directory path.
std::string DirectoryOf(const char* file) {
    const char* slash = strrchr(file, '/');
    if (!slash) return ".";
    if (slash == file) return "/";
    return std::string(file, slash - file);
}

// What identifies the state of a file (or its absence) for LazyDatabase.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    // Stays -1 when stat fails; UseDatabase takes a negative size to mean that there is no file to
    // open.
    off_t size = -1;
    long long change = 0;
};

FileState StateOf(const char* file) {
    FileState state;
    struct stat status;
    if (stat(file, &status) != 0) return state;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = status.st_size;
    // The status change time is used because programs can set the modification time back, while a
    // rewrite still moves this one. Seconds and nanoseconds are joined into one number for a
    // single comparison.
    state.change = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
    return state;
}

// Checks the whole structure of an existing, non-empty file: the library
// may crash on a damaged file, but its verifier is built to read one.
int VerifyFile(const char* file, bool quiet) {
    // A missing or empty file has no structure to check and gives 0, which leaves the decision to
    // the open that follows. A pipe, device or directory gives EINVAL before the library touches
    // it.
    struct stat status;
    if (stat(file, &status) != 0) return 0;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    if (status.st_size == 0) return 0;
    DB* handle = nullptr;
    int code = db_create(&handle, nullptr, 0);
    if (code != 0) return code;
    handle->set_errcall(handle, quiet ? DropLibraryMessage : LogLibraryMessage);
    // The verifier consumes the handle, whatever its result.
    return handle->verify(handle, file, nullptr, nullptr, 0);
}

// Handles kept open to the end of the run are closed on the way out, so
// that the library releases everything it holds.
LazyDatabase* keptOpen[8];
int keptCount = 0;

void CloseKeptDatabases() {
    for (int i = 0; i < keptCount; i++) ReleaseDatabase(*keptOpen[i]);
}

// Keeps the address of lazy, not a copy, so the object must still exist when the exit handler
// runs. A database that is released and reopened is found in the list and not entered twice.
void KeepUntilExit(LazyDatabase& lazy) {
    for (int i = 0; i < keptCount; i++)
        if (keptOpen[i] == &lazy) return;
    // keptCount never falls, so the handler is registered just once, with the first database.
    if (keptCount == 0) atexit(CloseKeptDatabases);
    if (keptCount < static_cast<int>(std::size(keptOpen))) keptOpen[keptCount++] = &lazy;
}

}  // namespace

KeyValueDb* OpenDatabase(const char* file, DbAccess access, int cacheBytes, bool quiet, int* error) {
    int code = file ? VerifyFile(file, quiet) : 0;
    DB* handle = nullptr;
    if (code == 0) code = db_create(&handle, nullptr, 0);
    if (code != 0) {
        *error = code;
        return nullptr;
    }
    handle->set_errcall(handle, quiet ? DropLibraryMessage : LogLibraryMessage);
    if (cacheBytes > 0) handle->set_cachesize(handle, 0, cacheBytes, 1);
    u_int32_t flags = access == DbAccess::ReadOnly ? DB_RDONLY : DB_CREATE;
    code = handle->open(handle, nullptr, file, nullptr, DB_BTREE, flags, 0644);
    if (code != 0) {
        // A handle whose open failed still holds resources and must be closed before it is
        // dropped.
        handle->close(handle, 0);
        *error = code;
        return nullptr;
    }
    return new KeyValueDb{handle};
}

void CloseDatabase(KeyValueDb* db) {
    if (!db) return;
    db->handle->close(db->handle, 0);
    delete db;
}

int GetRecordUpTo(KeyValueDb* db, uint64_t key, void* value, int capacity, int* size) {
    unsigned char bytes[8];
    EncodeKey(key, bytes);
    DBT keyEntry = KeyEntry(bytes);
    DBT data;
    memset(&data, 0, sizeof data);
    // The library keeps the data in a buffer of the handle: no allocation per get.
    int code = db->handle->get(db->handle, nullptr, &keyEntry, &data, 0);
    if (code != 0) return code;
    if (data.size > static_cast<u_int32_t>(capacity)) return RecordWrongSize;
    memcpy(value, data.data, data.size);
    *size = static_cast<int>(data.size);
    return 0;
}

int GetRecord(KeyValueDb* db, uint64_t key, void* value, int size) {
    int found = 0;
    int code = GetRecordUpTo(db, key, value, size, &found);
    // A shorter record passes the capacity check: with size 20 and 12 bytes stored, 12 bytes are
    // already in value when the call fails. The caller must not use value unless the result is 0.
    if (code == 0 && found != size) return RecordWrongSize;
    return code;
}

int PutRecord(KeyValueDb* db, uint64_t key, const void* value, int size) {
    unsigned char bytes[8];
    EncodeKey(key, bytes);
    DBT keyEntry = KeyEntry(bytes);
    DBT data;
    memset(&data, 0, sizeof data);
    // The library's entry has no const data pointer; put only reads through it.
    data.data = const_cast<void*>(value);
    data.size = static_cast<u_int32_t>(size);
    return db->handle->put(db->handle, nullptr, &keyEntry, &data, 0);
}

const char* DatabaseError(int code) {
    if (code == RecordWrongSize) return "Record of unexpected size";
    return db_strerror(code);
}

DbCursor* OpenCursor(KeyValueDb* db, int* error) {
    DBC* handle = nullptr;
    int code = db->handle->cursor(db->handle, nullptr, &handle, 0);
    if (code != 0) {
        *error = code;
        return nullptr;
    }
    return new DbCursor{handle};
}

// Key and data are copied out because the library owns the memory they point to and may reuse it
// on the next call.
bool NextRecord(DbCursor* cursor, uint64_t* key, void* value, int size) {
    for (;;) {
        DBT keyEntry, data;
        memset(&keyEntry, 0, sizeof keyEntry);
        memset(&data, 0, sizeof data);
        // On a fresh cursor DB_NEXT yields the first record.
        if (cursor->handle->get(cursor->handle, &keyEntry, &data, DB_NEXT) != 0) return false;
        if (keyEntry.size != 8 || data.size != static_cast<u_int32_t>(size)) continue;
        *key = DecodeKey(static_cast<const unsigned char*>(keyEntry.data));
        memcpy(value, data.data, size);
        return true;
    }
}

void CloseCursor(DbCursor* cursor) {
    if (!cursor) return;
    cursor->handle->close(cursor->handle);
    delete cursor;
}

KeyValueDb* UseDatabase(LazyDatabase& lazy) {
    if (lazy.db) return lazy.db;
    // The state is taken before the open, so a file replaced in between differs from the
    // remembered state and is tried again on the next use.
    FileState state = StateOf(lazy.file);
    if (lazy.failed && state.device == lazy.failedDevice && state.inode == lazy.failedInode &&
        state.size == lazy.failedSize && state.change == lazy.failedChange)
        return nullptr;
    int error = 0;
    if (state.size >= 0) lazy.db = OpenDatabase(lazy.file, DbAccess::ReadOnly, 0, true, &error);
    lazy.failed = !lazy.db;
    lazy.failedDevice = state.device;
    lazy.failedInode = state.inode;
    lazy.failedSize = state.size;
    lazy.failedChange = state.change;
    lazy.writable = false;
    if (lazy.db) KeepUntilExit(lazy);
    return lazy.db;
}

KeyValueDb* UseDatabaseForWriting(LazyDatabase& lazy, int* error) {
    if (lazy.db && lazy.writable) return lazy.db;
    // A read-only handle cannot be upgraded, so it is closed first. Pointers obtained earlier from
    // UseDatabase are invalid from here on.
    ReleaseDatabase(lazy);
    lazy.db = OpenDatabase(lazy.file, DbAccess::Create, 0, false, error);
    lazy.writable = lazy.db != nullptr;
    if (lazy.db) KeepUntilExit(lazy);
    return lazy.db;
}

// Resetting db lets a second release, such as the one at exit, pass without effect. Clearing
// failed makes the next UseDatabase try the file again even if it has not changed.
void ReleaseDatabase(LazyDatabase& lazy) {
    CloseDatabase(lazy.db);
    lazy.db = nullptr;
    lazy.writable = false;
    lazy.failed = false;
}

const char* RebuildFileName(const char* file) {
    static char name[1100];
    snprintf(name, sizeof name, "%s.new", file);
    return name;
}

int BeginFileRebuild(const char* file, bool keepContents) {
    // Copied into a string because the next call of RebuildFileName overwrites its static buffer.
    std::string side = RebuildFileName(file);
    // A side file left by an interrupted rebuild is removed, so its records cannot mix with the
    // new ones; finding none is no error.
    if (unlink(side.c_str()) != 0 && errno != ENOENT) return errno;
    if (!keepContents) return 0;
    int error = CopyFile(file, side.c_str());
    // ENOENT can also come from creating the side file, so access checks that file itself is
    // absent. Only then is an empty start correct.
    return error == ENOENT && access(file, F_OK) != 0 ? 0 : error;
}

int CommitFileRebuild(const char* file) {
    std::string side = RebuildFileName(file);
    // The contents must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    if (int error = SyncPath(side.c_str())) return error;
    if (rename(side.c_str(), file) != 0) return errno;
    // The rename itself is durable only once the directory is flushed.
    SyncPath(DirectoryOf(file).c_str());
    return 0;
}

void AbandonFileRebuild(const char* file) { unlink(RebuildFileName(file)); }
