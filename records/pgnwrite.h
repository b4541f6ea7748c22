// Writing games as PGN, and the names of the autosave files.
#pragma once

#include <cstdio>

#include "board/position.h"

// Writes the whole game of p to file, replacing it; p is left as it was.
void SaveGame(Position* p, const char* file);

// The first "save_%03d.pgn" name, counting from 000, that no file has;
// a static buffer overwritten by the next call.
const char* NextSaveFileName();

// Move text as saved games have it: a blank after every word, and a line
// break after the word that passes column 67.
struct PgnMoveText {
    FILE* file;
    int column;
};
// Writes a word of the move text (a comment, a parenthesis) and its blank.
void WritePgnWord(PgnMoveText& text, const char* word);
// Writes the move of p in SAN. Its number comes first when ply (counting
// from White's first move) is even, or as "12..." when numberBlack is set.
void WritePgnMove(PgnMoveText& text, Position* p, int move, int ply, bool numberBlack = false);
