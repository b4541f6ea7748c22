// Book learning from played games, and the user's move preferences.
#pragma once

#include <cstdint>

#include "database/databases.h"

// Learn.db value: two little-endian 32-bit ints, flags then value.
struct LearnRecord {
    int32_t flags;
    int32_t value;  // written as 0, carried but not used
};

constexpr int LearnRecordSize = 8;
constexpr int LearnPreferred = 1;  // "!": counts double
constexpr int LearnAvoided = 2;    // "?": never played

// The record of a position key in learn; false when there is none.
bool LearnLookup(LazyDatabase& learn, uint64_t key, LearnRecord* record);
// Stores (replacing) the record of key in learn's file, through a rebuild:
// the file is never written in place, and learn reads the new one next.
void PutLearnEntry(LazyDatabase& learn, uint64_t key, int32_t value, int32_t flags);
// Reads move sequences with marked moves ("e4 e5 Nf3!") and stores the
// marks, all in one rebuild of learn's file: the file is replaced only when
// every mark was stored.
void LoadPreferences(LazyDatabase& learn, const char* path);
// Feeds the save files of earlier runs to the book and deletes them; a file
// the book could not take is kept, and learning stops there. The file of a
// game another Kiv in this directory is still playing is passed over.
void LearnFromSaveFiles(Databases& databases);
