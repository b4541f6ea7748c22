// Settings from the configuration file and the command line; hash sizes.
#pragma once

struct Engine;
struct HashSizes;

// The most search threads a setting can ask for.
constexpr int MaxCPUs = 256;
// No table grows beyond 2^30 entries, so entry counts and masks fit an int.
constexpr int MaxHashBits = 30;

// Applies the settings of .kivrc, else Kiv.ini, when one of them exists.
void ReadConfigFile(Engine& engine);
// Answers --help or --version, when given, and ends the process (status 0):
// called first of all, so that neither leaves a trace (no log is opened).
void AnswerInfoOptions(int argc, char** argv);
// Applies -ht, -cpu and -syzygypath; they override the configuration file. A value that
// is no number is reported and the setting kept; a CPU count above the
// most is cut to it, and said so.
void ReadCommandLine(Engine& engine, int argc, char** argv);
// Splits the hash memory named by text ("32m", "1g", "1024k", "1024") over
// the three tables; at least 64 KB, and a size beyond what the tables can
// hold is cut, with a message. A text that is no size is reported and the
// sizes stay.
void SetHashSize(Engine& engine, const char* text);
// Allocates the three tables, smaller ones when memory is short, and prints
// their sizes.
void AllocateHashTables(Engine& engine);
// Bytes the three tables take at sizes.
long long HashTableBytes(const HashSizes& sizes);

// The most megabytes a setting (memory, Hash) may give the hash tables.
constexpr int MaxHashMegabytes = 65536;
// The engine's tables' total in whole megabytes, at least 1.
int HashMegabytes(const Engine& engine);
// Replaces the three tables by ones of that many megabytes in all, split as
// at start-up, and prints their sizes; their contents are lost. Nothing
// happens when the sizes stay the same. No search may run.
void ResizeHash(Engine& engine, int megabytes);
// Registers the tablebases of a new path; nothing when it is the path in
// use. No search may run.
void SetTablebasePath(Engine& engine, const char* path);
// Loads the Syzygy tables of a path, also when it is the path in use (the
// files may have changed); empty releases them. During a search the tables
// change when it ends.
void SetSyzygyPath(Engine& engine, const char* path);
