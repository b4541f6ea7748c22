#include "frontend/input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "search/control.h"

char* NextToken(const char* delimiters, char** cursor) {
    if (!cursor || !*cursor) return nullptr;
    char* c = *cursor;
    c += strspn(c, delimiters);
    if (!*c) return nullptr;
    char* token = c;
    c += strcspn(c, delimiters);
    if (*c) *c++ = '\0';
    *cursor = c;
    return token;
}

// Input is read straight from the descriptor, byte by byte, so that nothing
// waits unseen in a library buffer while a search polls for input.
bool ReadLine(char* buffer, int size) {
    int n = 0;
    while (n < size - 1) {
        char c;
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (n == 0) return false;
            break;
        }
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return true;
}

// Clock and abort only, until input is read during searches.
int CheckInput(const SearchData*) {
    long long total = fullNodes + quiesceNodes;
    if (total <= nextPoll) return 0;
    currentTime = ReadClock();
    nextPoll = total + pollInterval;
    if (abortSearch) return 1;
    if (currentTime > searchStart + 100) showThinking = 1;
    return searchMode == ModeNormal && currentTime >= stopTime;
}
