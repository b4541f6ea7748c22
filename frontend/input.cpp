#include "frontend/input.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "frontend/commands.h"
#include "base/output.h"
#include "frontend/state.h"
#include "frontend/xboard.h"
#include "search/running.h"
#include "search/searchdata.h"

namespace {

bool inputEnded = false;

// One byte of standard input: 1, or 0 at its end or on a failure.
int ReadByte(char* c) {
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
        inputEnded = true;
        return 0;
    }
}

// The line the poll reads during a search: moves and commands are short.
// An interface sends longer ones (setboard with a FEN), read whole.
constexpr int SearchLineSize = 64;
constexpr int InterfaceLineSize = 1023;

// An interface's line that only the main loop can handle, kept for it.
char pendingLine[InterfaceLineSize];
bool linePending = false;

// Keeps the line for the main loop and ends the search: the engine's own
// search plays its best move first, others play nothing. Reading stops
// with it, so that the lines after it keep their order.
int Defer(const char* line, RunningSearch& search) {
    snprintf(pendingLine, sizeof pendingLine, "%s", line);
    linePending = true;
    if (search.Mode() != ModeNormal) search.Abandon();
    return 1;
}

// Handles a line read during a search: 1 or 0 for the poll to return at
// once, -1 to go on with the time check. Outside xboard mode a line the
// search cannot take is dropped; an interface's is kept for after it.
int HandleSearchLine(char* line, RunningSearch& search) {
    if (line[0] == '.') {
        const SearchData* sd = search.master;
        SendNoLog("stat01: %d %d %d %d %d\n", static_cast<int>(search.Elapsed()), static_cast<int>(search.Nodes()),
                  sd->iteration, sd->rootMoveCount - sd->rootMoveIndex - 1, sd->rootMoveCount);
    }
    char whole[InterfaceLineSize];
    if (xboardMode) snprintf(whole, sizeof whole, "%s", line);
    ParsedInput parsed;
    if (!ParseInput(line, &parsed)) {
        if (xboardMode) RejectLine(line);
        return -1;
    }
    if (parsed.move) {
        switch (search.Mode()) {
            case ModePonder:
                if (parsed.move == search.request.expectedMove) {
                    ponderHit = true;
                    Print(1, "OK!\n");
                    return search.PonderHit(gameClock);
                }
                opponentMove = parsed.move;
                ponderHit = false;
                return 1;
            case ModePuzzle:
                opponentMove = parsed.move;
                return 1;
            case ModeAnalyze:
                ExecuteInput(parsed);
                return 1;
            default:  // the engine's own search: a move now is dropped
                return xboardMode ? Defer(whole, search) : -1;
        }
    }
    bool now = parsed.duringSearch && !(parsed.waitsForMove && search.Mode() == ModeNormal);
    if (!now) {
        if (parsed.xboardCommand) return Defer(whole, search);
        // The console's own tools (perft, test, ...) are no part of a game.
        if (xboardMode) Send("Error (command not legal now): %s\n", line + strspn(line, " \t"));
        return -1;
    }
    ExecuteInput(parsed);
    if (!parsed.abortsSearch) return -1;
    search.Abandon();
    return 1;
}

}  // namespace

// Input is read straight from the descriptor, byte by byte, so that nothing
// waits unseen in a library buffer while a search polls for input.
bool ReadLine(char* buffer, int size) {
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

bool InputEnded() { return inputEnded; }

bool InputReadable() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && fd.revents != 0;
}

int InputWaiting(int mode) {
    // Terminal or not is decided once; a terminal reports a line when the
    // user has finished it with Return.
    static const bool terminal = isatty(STDIN_FILENO);
    if (terminal) return InputReadable();
    if (!xboardMode && mode != ModePonder && mode != ModeAnalyze) return 0;
    int bytes = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &bytes) < 0) return 1;  // cannot be asked: let the read find out
    if (bytes > 0) return bytes;
    // Nothing buffered, yet readable: the writer has gone.
    return InputReadable();
}

void AwaitAnalysisInput() {
    char line[SearchLineSize];
    ParsedInput parsed;
    if (ReadLine(line, sizeof line) && ParseInput(line, &parsed) && (parsed.move || parsed.duringSearch))
        ExecuteInput(parsed);
}

bool TakePendingLine(char* buffer, int size) {
    if (!linePending) return false;
    snprintf(buffer, size, "%s", pendingLine);
    linePending = false;
    return true;
}

bool LinePending() { return linePending; }

int CheckInput(RunningSearch& search) {
    activeSearch = &search;
    int answer = -1;
    if (!inputEnded && !linePending && InputWaiting(search.Mode())) {
        char line[InterfaceLineSize];
        if (ReadLine(line, xboardMode ? InterfaceLineSize : SearchLineSize)) answer = HandleSearchLine(line, search);
    }
    // With the input gone, a search without an end of its own would run
    // for ever; the engine's timed search still plays its move.
    if (answer < 0 && inputEnded && search.Mode() != ModeNormal) {
        search.Abandon();
        answer = 1;
    }
    activeSearch = nullptr;
    return answer;
}
