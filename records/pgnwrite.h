// Writing games as PGN, and the autosave files.
#pragma once

#include <cstdio>

#include "board/position.h"
#include "database/keyvaluedb.h"

// The names of the White and Black tags.
struct GamePlayers {
    const char* white;
    const char* black;
};

// Writes the whole game of p to file, replacing it, with the opening that
// eco classifies it as; p is left as it was.
// A Chess960 game carries its variant and start position in its tags.
// Nothing is written when p has no moves. False, with a message, when the
// file cannot be written.
bool SaveGame(LazyDatabase& eco, Position* p, const char* file, const GamePlayers& players);

// Writes the game of p to its autosave file "save_%03d.pgn": at the first
// save the first free number is claimed, by creating the file exclusively,
// and the file is locked for as long as the game goes on, so that two Kiv
// processes in one directory never share one. A failure is told once.
void AutoSaveGame(LazyDatabase& eco, Position* p, const GamePlayers& players);
// Ends the game's claim (its file stays, to be learned at the next start);
// the next game claims a file of its own.
void StartNewSaveFile();
// Whether another Kiv holds the save file, its game still going on. When
// not, *lock holds the file (or is -1 when it cannot be opened) until it is
// closed, so that a learner can delete it unseen.
bool HeldByAnotherKiv(const char* name, int* lock);

// The tags that say where a game starts, for p at its start: for Chess960
// [Variant "Chess960"], and, unless it is the initial position of standard
// chess, [SetUp "1"] and [FEN "..."] (Shredder-FEN in Chess960). Saved
// games carry them in Chess960 only; annotated games wherever they apply.
void WriteStartTags(FILE* pgn, const Position* start);
// The plies of p's game counted from a White move: those made, and one
// more when the game started with Black to move. PGN numbers moves by it.
int GamePly(const Position* p);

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
