// Settings from the configuration file and the command line; hash sizes.
#pragma once

extern char tbPath[1024];
// Each hash table has 2^bits entries.
extern int ttBits, pawnBits, evalBits;

// The most search threads a setting can ask for.
constexpr int MaxCPUs = 256;
// No table grows beyond 2^30 entries, so entry counts and masks fit an int.
constexpr int MaxHashBits = 30;

// Applies the settings of .kivrc, else Kiv.ini, when one of them exists.
void ReadConfigFile();
// Applies -ht and -cpu; they override the configuration file.
void ReadCommandLine(int argc, char** argv);
// Splits the hash memory named by text ("32m", "1024k", "1024") over the
// three tables; at least 64 KB.
void SetHashSize(const char* text);
// Allocates the three tables, smaller ones when memory is short, and prints
// their sizes.
void AllocateHashTables();
// Bytes the three tables take at the current exponents.
long long HashTableBytes();

// The most megabytes a setting (memory, Hash) may give the hash tables.
constexpr int MaxHashMegabytes = 65536;
// The tables' total in whole megabytes, at least 1.
int HashMegabytes();
// Replaces the three tables by ones of that many megabytes in all, split as
// at start-up, and prints their sizes; their contents are lost. Nothing
// happens when the sizes stay the same. No search may run.
void ResizeHash(int megabytes);
// Registers the tablebases of a new path; nothing when it is the path in
// use. No search may run.
void SetTablebasePath(const char* path);
