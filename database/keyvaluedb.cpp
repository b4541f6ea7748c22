#include "database/keyvaluedb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <db.h>
#include <fcntl.h>
#include <string>
#include <vector>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/output.h"

static_assert(RecordMissing == DB_NOTFOUND, "RecordMissing must be the library's not-found code");

struct KeyValueDb {
    DB* handle;
};

struct DbCursor {
    DBC* handle;
};

namespace {

void EncodeKey(uint64_t key, unsigned char bytes[8]) {
    for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
}

uint64_t DecodeKey(const unsigned char bytes[8]) {
    uint64_t key = 0;
    for (int i = 0; i < 8; i++) key |= uint64_t(bytes[i]) << (8 * i);
    return key;
}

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
            error = errno ? errno : EIO;
            break;
        }
    }
    close(in);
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
    state.change = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
    return state;
}

// Reads the little-endian word of bytes at.
uint32_t Word16(const unsigned char* at) { return at[0] | at[1] << 8; }
uint32_t Word32(const unsigned char* at) { return Word16(at) | Word16(at + 2) << 16; }

// The page structure of a B-tree file as this engine writes it: a meta page,
// then pages whose items all lie inside them. The library trusts these
// offsets and lengths (and its verifier does not always survive a wrong
// one), so they are checked here first. DB_VERIFY_BAD when one is wrong.
int CheckPageStructure(int fd, off_t size) {
    constexpr size_t PageHeader = 26, InternalItem = 12;
    constexpr int InternalPage = 3, LeafPage = 5, MetaPage = 9, KeyData = 1;
    unsigned char meta[PageHeader + 16];
    if (size < static_cast<off_t>(sizeof meta) || pread(fd, meta, sizeof meta, 0) != static_cast<ssize_t>(sizeof meta))
        return DB_VERIFY_BAD;
    uint32_t pageSize = Word32(meta + 20);
    bool sizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && size % pageSize == 0;
    if (Word32(meta + 12) != DB_BTREEMAGIC || meta[25] != MetaPage || !sizeOk) return DB_VERIFY_BAD;
    uint32_t pages = static_cast<uint32_t>(size / pageSize);
    if (Word32(meta + 32) >= pages) return DB_VERIFY_BAD;  // the last page number
    std::vector<unsigned char> page(pageSize);
    for (uint32_t number = 1; number < pages; number++) {
        if (pread(fd, page.data(), pageSize, off_t(number) * pageSize) != static_cast<ssize_t>(pageSize))
            return DB_VERIFY_BAD;
        int type = page[25];
        if (type != InternalPage && type != LeafPage) continue;
        uint32_t entries = Word16(&page[20]), freeStart = Word16(&page[22]);
        if (Word32(&page[8]) != number || PageHeader + 2 * entries > freeStart || freeStart > pageSize ||
            (type == LeafPage && entries % 2 != 0))
            return DB_VERIFY_BAD;
        uint32_t itemHeader = type == LeafPage ? 3 : InternalItem;
        for (uint32_t i = 0; i < entries; i++) {
            uint32_t at = Word16(&page[PageHeader + 2 * i]);
            if (at < freeStart || at + itemHeader > pageSize) return DB_VERIFY_BAD;
            // Records this engine writes are short: never overflow items.
            if ((page[at + 2] & 0x7F) != KeyData || at + itemHeader + Word16(&page[at]) > pageSize)
                return DB_VERIFY_BAD;
            if (type == InternalPage) {
                uint32_t child = Word32(&page[at + 4]);
                if (child == 0 || child >= pages) return DB_VERIFY_BAD;
            }
        }
    }
    return 0;
}

// Checks the whole structure of an existing, non-empty file: the pages
// first, then everything with the library's verifier. The library may crash
// on a damaged file, and so may its own verifier (a division by zero, a
// double free), so the verifier runs in a child process: a damaged file
// costs the child, never the engine.
int VerifyFile(const char* file) {
    struct stat status;
    if (stat(file, &status) != 0) return 0;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    if (status.st_size == 0) return 0;
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int checked = CheckPageStructure(fd, status.st_size);
    close(fd);
    if (checked) return checked;
    pid_t child = fork();
    if (child < 0) return errno;
    if (child == 0) {
        // Die of the fault itself, without handlers that would report it.
        for (int fault : {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT}) signal(fault, SIG_DFL);
        DB* handle = nullptr;
        if (db_create(&handle, nullptr, 0) != 0) _exit(1);
        // Silent: a lock another thread held at the fork stays held here.
        handle->set_errcall(handle, DropLibraryMessage);
        // The verifier consumes the handle, whatever its result.
        _exit(handle->verify(handle, file, nullptr, nullptr, 0) == 0 ? 0 : 1);
    }
    int result = 0;
    while (waitpid(child, &result, 0) < 0)
        if (errno != EINTR) return errno;
    return WIFEXITED(result) && WEXITSTATUS(result) == 0 ? 0 : DB_VERIFY_BAD;
}

// The lock of the database set of a directory, held while a file of it is
// rebuilt, so that two processes never rebuild at once: the second would
// start from the old file and its rename would drop the first one's work.
int lockDescriptor = -1;
int lockDepth = 0;

int LockDatabaseSet(const char* file) {
    if (lockDepth > 0) {
        lockDepth++;
        return 0;
    }
    int fd = open(DirectoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Print(0, "Waiting for another Kiv process to finish writing its databases.\n");
        while (flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int error = errno;
            close(fd);
            return error;
        }
    }
    lockDescriptor = fd;
    lockDepth = 1;
    return 0;
}

void UnlockDatabaseSet() {
    if (lockDepth == 0 || --lockDepth > 0) return;
    close(lockDescriptor);  // releases the lock
    lockDescriptor = -1;
}

// Handles open at the end of the run are closed on the way out (also those
// of an engine that an exit left in place), so that the library releases
// everything it holds. A handle leaves the list when it is closed; engines
// of several threads open and close theirs at once.
std::mutex keptLock;
std::vector<LazyDatabase*> keptOpen;

void CloseKeptDatabases() {
    std::vector<LazyDatabase*> open;
    {
        std::lock_guard<std::mutex> guard(keptLock);
        open.swap(keptOpen);
    }
    for (LazyDatabase* lazy : open) {
        CloseDatabase(lazy->db);
        lazy->db = nullptr;
    }
}

void KeepUntilExit(LazyDatabase& lazy) {
    std::lock_guard<std::mutex> guard(keptLock);
    static bool registered = false;
    if (!registered) atexit(CloseKeptDatabases);
    registered = true;
    keptOpen.push_back(&lazy);
}

void ForgetKept(LazyDatabase& lazy) {
    std::lock_guard<std::mutex> guard(keptLock);
    std::erase(keptOpen, &lazy);
}

}  // namespace

KeyValueDb* OpenDatabase(const char* file, DbAccess access, int cacheBytes, bool quiet, int* error) {
    int code = file ? VerifyFile(file) : 0;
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
        handle->close(handle, 0);
        *error = code;
        return nullptr;
    }
    return new KeyValueDb{handle};
}

int CloseDatabase(KeyValueDb* db) {
    if (!db) return 0;
    int code = db->handle->close(db->handle, 0);
    delete db;
    return code;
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
    if (code == 0 && found != size) return RecordWrongSize;
    return code;
}

int PutRecord(KeyValueDb* db, uint64_t key, const void* value, int size) {
    unsigned char bytes[8];
    EncodeKey(key, bytes);
    DBT keyEntry = KeyEntry(bytes);
    DBT data;
    memset(&data, 0, sizeof data);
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
    FileState state = StateOf(lazy.file);
    if (lazy.failed && state.device == lazy.failedDevice && state.inode == lazy.failedInode &&
        state.size == lazy.failedSize && state.change == lazy.failedChange)
        return nullptr;
    int error = 0;
    if (state.size >= 0) {
        lazy.db = OpenDatabase(lazy.file, DbAccess::ReadOnly, 0, true, &error);
        if (!lazy.db) Print(0, "%s is no usable database (%s); going on without it.\n", lazy.file, DatabaseError(error));
    }
    lazy.failed = !lazy.db;
    lazy.failedDevice = state.device;
    lazy.failedInode = state.inode;
    lazy.failedSize = state.size;
    lazy.failedChange = state.change;
    if (lazy.db) KeepUntilExit(lazy);
    return lazy.db;
}

void ReleaseDatabase(LazyDatabase& lazy) {
    if (lazy.db) ForgetKept(lazy);
    CloseDatabase(lazy.db);
    lazy.db = nullptr;
    lazy.failed = false;
}

LazyDatabase::~LazyDatabase() { ReleaseDatabase(*this); }

namespace {

const char* RebuildFileName(const char* file) {
    static char name[1100];
    snprintf(name, sizeof name, "%s.new", file);
    return name;
}

int CommitFileRebuild(const char* file) {
    std::string side = RebuildFileName(file);
    if (int error = SyncPath(side.c_str())) return error;
    if (rename(side.c_str(), file) != 0) return errno;
    // The rename itself is durable only once the directory is flushed.
    SyncPath(DirectoryOf(file).c_str());
    return 0;
}

}  // namespace

KeyValueDb* BeginFileRebuild(const char* file, bool keepContents, int cacheBytes, int* error) {
    if ((*error = LockDatabaseSet(file)) != 0) return nullptr;
    std::string side = RebuildFileName(file);
    if (unlink(side.c_str()) != 0 && errno != ENOENT) {
        *error = errno;
    } else if (keepContents) {
        *error = CopyFile(file, side.c_str());
        if (*error == ENOENT && access(file, F_OK) != 0) *error = 0;
    }
    KeyValueDb* db = *error ? nullptr : OpenDatabase(side.c_str(), DbAccess::Create, cacheBytes, false, error);
    if (!db) {
        unlink(side.c_str());
        UnlockDatabaseSet();
    }
    return db;
}

bool FinishFileRebuild(const char* file, KeyValueDb* db, bool complete) {
    // The library writes what it still holds on closing: a full disk may
    // show only here.
    if (int error = CloseDatabase(db)) {
        Print(0, "Can't write %s: %s\n", RebuildFileName(file), DatabaseError(error));
        complete = false;
    }
    if (complete) {
        if (int error = CommitFileRebuild(file)) {
            Print(0, "Can't replace %s: %s\n", file, DatabaseError(error));
            complete = false;
        }
    }
    if (!complete) {
        unlink(RebuildFileName(file));
        Print(0, "%s is left as it was.\n", file);
    }
    UnlockDatabaseSet();
    return complete;
}
