// Reading input: the tokenizer shared by the line classifier, the
// configuration and PGN readers, and the poll that runs inside a search.
#pragma once

// The next token of *cursor delimited by any of delimiters, or nullptr;
// the delimiter after it is overwritten with '\0' and the cursor advanced.
char* NextToken(const char* delimiters, char** cursor);

// Reads one line into buffer (at most size - 1 characters and the newline,
// a longer line comes in pieces); false at the end of input.
bool ReadLine(char* buffer, int size);

struct SearchData;

// The poll of the master search thread, at every full-width node: 1 when the
// search must stop now. Reads and handles input waiting on stdin.
int CheckInput(const SearchData* sd);
