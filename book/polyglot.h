// Opening books in the Polyglot format (.bin files): 16-byte entries of key,
// move, weight and learn value, big-endian, sorted by key. A Polyglot book is
// an alternative to Book.db: while one is in use the engine plays from it and
// the book command lists it; Book.db is not asked.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "database/databases.h"

struct PolyglotCandidate {
    int move;        // the legal move word
    unsigned weight;  // the book's weight, summed over repeated entries
};

// The Polyglot book an engine plays from (none until one is opened): an open
// file, checked when opened and read entry by entry at each look-up.
class PolyglotBook {
public:
    PolyglotBook() = default;
    ~PolyglotBook();
    PolyglotBook(const PolyglotBook&) = delete;
    PolyglotBook& operator=(const PolyglotBook&) = delete;

    // Opens the book file and checks every entry; a file that is missing,
    // damaged or no Polyglot book is refused with a message, and then no
    // Polyglot book is in use. A null or empty name puts the book away. True
    // when the book is usable.
    bool Open(const char* file);
    // The file last named for the book ("" when none), whether or not it was usable.
    const char* File() const { return file.c_str(); }
    // A usable book is open and switched on.
    bool InUse() const { return on && fd >= 0; }
    // The book's legal moves in p, heaviest first (equal weights in book
    // order), leaving out moves that would repeat a position of the game;
    // their count, at most MaxMoves. p is left as it was. A read failure
    // refuses the book.
    int Moves(Position* p, PolyglotCandidate* candidates);
    // The move the book plays in p (best or weighted), or 0.
    int Choose(Position* p);
    // Prints the candidates of p with their weights and shares.
    void Show(Position* p);

    // Plays the move of the highest weight (the first of equal ones) when
    // set, else draws the move with a chance in proportion to its weight.
    bool bestMove = false;
    // Switched off, the book is not asked; the file stays open.
    bool on = true;

private:
    void Close();
    // Refuses the book with the reason; no Polyglot book is in use afterwards.
    __attribute__((format(printf, 2, 3))) void Refuse(const char* reason, ...);
    // Reads count entries from index first; a failure refuses the book.
    bool ReadEntries(long long first, int count, unsigned char* bytes);
    // Every entry in key order with a valid move; false (and refused) if not.
    bool CheckEntries();
    // Index of the first entry whose key is not below key; -1 after a failure.
    long long LowerBound(uint64_t key);

    int fd = -1;
    std::string file;
    long long entries = 0;
};

// The legal move of p that the Polyglot move code names (castling written as
// the king taking its own rook), or 0.
int DecodePolyglotMove(Position* p, unsigned code);

// The book the engine plays from: the Polyglot book while one is in use,
// else the book of databases (ChooseBookMove, ShowBookMoves); none in a
// Chess960 game.
int ChooseOpeningMove(PolyglotBook& polyglot, Databases& databases, Position* p);
void ShowOpeningMoves(PolyglotBook& polyglot, Databases& databases, Position* p);
