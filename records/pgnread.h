// Reading games from PGN files: the tag section of each game, then its move
// words one at a time. Tolerant: only what the callers need is picked out.
#pragma once

#include <cstdio>
#include <string>

#include "board/position.h"

struct PgnHeader {
    char result[8];  // value of the Result tag, empty if missing
    int whiteElo;    // 0 if missing
    int blackElo;
};

// Room for a move word and its terminator; longer words are never moves.
constexpr int PgnTokenSize = 16;

// Reads the tag section of the next game: 0 when read, 1 when the file ends
// first. With tagLines, the game's tag lines are left there as read.
int ReadPgnHeader(FILE* file, PgnHeader* header, std::string* tagLines = nullptr);
// The next move word of the current game in token: 0, or 1 when the game's
// moves end (a result marker) or the file ends. Move numbers, comments,
// variations and numeric glyphs are passed over.
int NextPgnMove(FILE* file, char token[PgnTokenSize]);
// Forgets the rest of the line the move reader was working through; called
// when a file is opened, so that no words pass from one file to another.
void ResetPgnReader();
// Plays the first game of the file on p; false, p untouched and the reason
// printed, when the file cannot be read or holds no game.
bool LoadGame(Position* p, const char* file);
