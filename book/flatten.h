// Flattening: a copy of the book without its rarely played positions.
#pragma once

// Writes Book2.db with the positions of Book.db reached in more than
// threshold games. Book.db is left as it is.
void FlattenBook(unsigned threshold);
