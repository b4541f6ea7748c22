// Flattening: a copy of the book without its rarely played positions.
#pragma once

#include "database/keyvaluedb.h"

// Writes Book2.db with the positions of the book reached in more than
// threshold games. The book is left as it is.
void FlattenBook(LazyDatabase& book, unsigned threshold);
