// Opening books in the Polyglot format (.bin files): 16-byte entries of key,
// move, weight and learn value, big-endian, sorted by key. A Polyglot book is
// an alternative to Book.db: while one is in use the engine plays from it and
// the book command lists it; Book.db is not asked.
#pragma once

#include <cstdint>

#include "board/position.h"

// Opens the book file and checks every entry; a file that is missing,
// damaged or no Polyglot book is refused with a message, and then no
// Polyglot book is in use. A null or empty name puts the book away. True
// when the book is usable.
bool SetPolyglotBook(const char* file);
// Plays the move of the highest weight (the first of equal ones) when set,
// else draws the move with a chance in proportion to its weight.
void SetPolyglotBestMove(bool best);
bool PolyglotBestMove();
// The file last named for the book ("" when none), whether or not it was usable.
const char* PolyglotBookFile();
// Switches the book on or off; the file stays open.
void SetPolyglotBookOn(bool on);
// A usable book is set and switched on.
bool PolyglotBookInUse();

struct PolyglotCandidate {
    int move;        // the legal move word
    unsigned weight;  // the book's weight, summed over repeated entries
};

// The legal move of p that the Polyglot move code names (castling written as
// the king taking its own rook), or 0.
int DecodePolyglotMove(Position* p, unsigned code);
// The book's legal moves in p, heaviest first (equal weights in book order),
// leaving out moves that would repeat a position of the game; their count,
// at most MaxMoves. p is left as it was.
int PolyglotMoves(Position* p, PolyglotCandidate* candidates);
// The move the book plays in p (best or weighted), or 0.
int ChoosePolyglotMove(Position* p);
// Prints the candidates of p with their weights and shares.
void ShowPolyglotMoves(Position* p);

// The book the engine plays from: the Polyglot book while one is in use,
// else Book.db (ChooseBookMove, ShowBookMoves); none in a Chess960 game.
int ChooseOpeningMove(Position* p);
void ShowOpeningMoves(Position* p);
