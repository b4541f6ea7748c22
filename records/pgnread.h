// Reading games from PGN files: the tag section of each game, then its move
// words one at a time. Tolerant: only what the callers need is picked out.
#pragma once

#include <cstdio>
#include <string>

#include "board/position.h"

// The game variant a Variant tag names (none: standard chess).
enum PgnVariant { PgnStandard, PgnChess960, PgnOtherVariant };

// Room for the value of a FEN tag; longer values are no FEN.
constexpr int PgnFenSize = 128;

struct PgnHeader {
    char result[8];  // value of the Result tag, empty if missing
    int whiteElo;    // 0 if missing
    int blackElo;
    PgnVariant variant;
    char fen[PgnFenSize];  // the FEN tag's value, empty if missing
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
// The position a game starts from: for a Chess960 game (Variant tag) its
// FEN tag's, read as Chess960, or the standard array; for a standard game
// the initial position (its FEN tag is not used). Null, with the reason
// printed, for a game of another variant or with a FEN that cannot be
// played from.
Position* NewGamePosition(const PgnHeader& header);
// Plays the first game of the file on p from the game's start (a Chess960
// game sets p up anew); false, p untouched and the reason printed, when the
// file cannot be read, holds no game or a game Kiv cannot play.
bool LoadGame(Position* p, const char* file);
