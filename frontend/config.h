// Settings from the configuration file and the command line; hash sizes.
#pragma once

extern char tbPath[1024];
extern int ttBits, pawnBits, evalBits;

void ReadConfigFile();
void ReadCommandLine(int argc, char** argv);
void SetHashSize(const char* text);
// Allocates the three hash tables and prints their sizes.
void AllocateHashTables();
