/*
 * Opens a path, checks the open descriptor rather than the name, and only then wraps it in a
 * stream, so the file examined is the one read.
 */
#include "records/inputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/output.h"

namespace {

// Device and inode together identify a file, so another path or a link to it matches too.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Why the open file must not be read, or null.
const char* RefusalOf(int fd) {
    struct stat file, other;
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return "is no regular file";
    if (logFile && fstat(fileno(logFile), &other) == 0 && SameFile(file, other)) return "is Kiv's own log";
    if (stat(UnsolvedFile, &other) == 0 && SameFile(file, other))
        return "is where test writes its unsolved positions (copy it to read it)";
    return nullptr;
}

}  // namespace

FILE* OpenInputFile(const char* path) {
    if (!path) return nullptr;
    // Non-blocking, so that opening a pipe nobody writes returns at once.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (const char* refusal = RefusalOf(fd)) {
        Print(0, "%s %s; it is not read.\n", path, refusal);
        close(fd);
        // Set after Print and close, which may change errno themselves.
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "r");
    // Once fdopen succeeds, fclose on the stream closes fd too.
    if (!file) close(fd);
    return file;
}
