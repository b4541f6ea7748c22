// The transposition table shared by all search threads.
#pragma once

// Allocates the table with 2^bits entries of 16 bytes (zero-filled).
void AllocateTransTable(int bits);
