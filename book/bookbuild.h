// Building the opening book from PGN games: one result record per position
// reached in the opening phase of each game.
#pragma once

#include <cstdint>

#include "database/databases.h"

// Games counted in the temporary database before it is merged into the book.
constexpr int GamesPerMerge = 7000;

// Adds the games of a PGN file to the book's file (databases.book), printing
// the header line and the final count at level; the opening phase stored is
// measured by databases.eco. The book is rebuilt beside the old file and
// moved into place only when complete, and read afresh by the next lookup.
// True when the games were added.
bool BuildBook(Databases& databases, const char* path, int level);
// Adds one game to the record of key: result +1, 0 or -1 from the mover's
// view, elo 0 for no rating. False (reported) when the record cannot be
// read or stored.
bool AddGameResult(KeyValueDb* db, uint64_t key, int result, int elo);
// Adds every record of tempDb into bookDb; false (reported) when the book
// cannot take them all, since a partial merge must not replace a book.
bool MergeIntoBook(KeyValueDb* tempDb, KeyValueDb* bookDb);
// A fresh temporary database, or null (reported).
KeyValueDb* CreateTempDatabase();
