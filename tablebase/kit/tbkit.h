// The tablebase access kit: finds Gaviota distance-to-mate tables on disk
// and answers probes for them. Squares are numbered a1 = 0 ... h8 = 63;
// piece types are counted in the order pawn, knight, bishop, rook, queen.
// The kit keeps process-wide state and is not thread-safe: callers
// serialise every call.
#pragma once

#include <cstddef>

// Value answered when the kit knows nothing usable about a position.
constexpr int TbKitNoValue = 32767;
// En-passant square meaning "none".
constexpr int TbKitNoEnPassant = 128;

// Registers the tables of the directories in paths (separated by , or ;);
// files that are unreadable or malformed are left out. Returns the largest
// man count (kings included) of the tables registered, 0 for none. Any
// earlier registration and cache are dropped.
int TbKitInitialise(const char* paths);

// Makes buffer (8-byte aligned, bytes long, owned by the caller for the rest
// of the run) the cache of decoded values, and gives the probing library a
// block cache of the same size. Needed before values can be read.
void TbKitSetCache(void* buffer, size_t bytes);

// The table for the material: a positive number when White's counts and
// Black's match a table as they stand, a negative one when the table holds
// the colour-swapped material, 0 when no table covers it.
int TbKitFindTable(const int whiteCount[5], const int blackCount[5]);

// Whether the half of table (a positive number) with side (0 White,
// 1 Black) to move is available.
bool TbKitTablePresent(int table, int side);

// The position's index within the half of table for side, or -1 when that
// half is not present. first and second hold the squares of the table's
// White and Black men: entries 3t..3t+2 for piece type t, entry 15 the king.
// ep is the en-passant square or TbKitNoEnPassant; with invert the board is
// mirrored top to bottom first (the real colours are the table's swapped).
long long TbKitIndex(int table, int side, const int first[16], const int second[16], int ep, bool invert);

// The value of the position at index in the half of table for side:
// 0 draw; 32767 - n when the side to move mates in n moves; -32766 + n when
// it is mated in n moves (-32766: mated now); TbKitNoValue when unknown.
int TbKitReadValue(long long index, int side, int table);
