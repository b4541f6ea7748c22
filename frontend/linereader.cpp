#include "frontend/linereader.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

int LineReader::ReadByte(char* c) {
    for (;;) {
        ssize_t got = read(STDIN_FILENO, c, 1);
        if (got == 1) return 1;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking by whoever started us: wait.
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            poll(&fd, 1, -1);
            continue;
        }
        ended = true;
        return 0;
    }
}

bool LineReader::ReadLine(char* buffer, int size) {
    int n = 0;
    char c = 0;
    while (n < size - 1 && ReadByte(&c)) {
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    if (n == size - 1 && c != '\n')
        while (ReadByte(&c) && c != '\n') {
        }
    return n > 0;
}

bool LineReader::Readable() const {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && fd.revents != 0;
}

bool LineReader::Terminal() {
    static const bool terminal = isatty(STDIN_FILENO);
    return terminal;
}

int LineReader::Waiting() const {
    // A terminal reports a line when the user has finished it with Return.
    if (Terminal()) return Readable();
    int bytes = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &bytes) < 0) return 1;  // cannot be asked: let the read find out
    if (bytes > 0) return bytes;
    // Nothing buffered, yet readable: the writer has gone.
    return Readable();
}
