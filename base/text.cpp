/*
 * Splits text in place, reads integers and lines within bounds, and formats clock times.
 */
#include "base/text.h"

#include <cstdlib>
#include <cstring>

char* NextToken(const char* delimiters, char** cursor) {
    if (!cursor || !*cursor) return nullptr;
    char* c = *cursor;
    // Leading delimiters are skipped, so a run of them yields no empty token.
    c += strspn(c, delimiters);
    if (!*c) return nullptr;
    char* token = c;
    c += strcspn(c, delimiters);
    if (*c) *c++ = '\0';
    *cursor = c;
    return token;
}

bool ReadInt(const char* text, int low, int high, int* value) {
    char* end;
    // strtoll saturates on overflow, so clamping the wide value before the cast keeps huge numbers
    // at the right bound.
    long long number = strtoll(text, &end, 10);
    if (end == text) return false;
    *value = static_cast<int>(number < low ? low : number > high ? high : number);
    return true;
}

int TextToInt(const char* text, int low, int high) {
    int value = 0;
    ReadInt(text, low, high, &value);
    // Text without a number leaves 0, which may lie outside the range: with low 1 the result is 1.
    return value < low ? low : value > high ? high : value;
}

bool ReadFileLine(FILE* file, char* buffer, int size) {
    if (!fgets(buffer, size, file)) return false;
    // No newline means a cut line; draining it lets the next call start on a fresh one.
    if (!strchr(buffer, '\n'))
        for (int c = getc(file); c != EOF && c != '\n'; c = getc(file)) {
        }
    return true;
}

const char* TimeText(unsigned time) {
    static char text[24];
    unsigned minutes = time / 6000;
    // Tenths are cut, not rounded: 5999 shows 59.9 and 6000 shows 1:00.
    if (time < 6000)
        snprintf(text, sizeof text, "  %2u.%u", time / 100, (time % 100) / 10);
    else if (minutes < 10)
        snprintf(text, sizeof text, "  %u:%02u", minutes, (time / 100) % 60);
    else if (minutes < 100)
        snprintf(text, sizeof text, " %u:%02u", minutes, (time / 100) % 60);
    else
        snprintf(text, sizeof text, "%u:%02u", minutes, (time / 100) % 60);
    return text;
}
