// Text helpers every layer uses: the tokenizer, bounded integer readers,
// bounded line reads from files and the clock's text form.
#pragma once

#include <cstdio>

// The next token of *cursor delimited by any of delimiters, or nullptr;
// the delimiter after it is overwritten with '\0' and the cursor advanced.
char* NextToken(const char* delimiters, char** cursor);

// Reads the integer at the start of text as atoi does, limited to
// [low, high] so that arithmetic on it cannot overflow; false (and *value
// untouched) when the text does not start with a number.
bool ReadInt(const char* text, int low, int high, int* value);
// The same, with 0 for a text that is no number.
int TextToInt(const char* text, int low, int high);

// Reads one line of a file into buffer, at most size - 1 characters; the
// rest of a longer line is read and dropped. False at the end of the file.
bool ReadFileLine(FILE* file, char* buffer, int size);

// A time in hundredths of a second, at least six characters wide.
// Returns a static buffer that the next call overwrites.
const char* TimeText(unsigned time);
