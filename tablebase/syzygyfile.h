// Syzygy table files as the probing library finds them: their names, and
// the checks a file passes before the library may read it. The library
// trusts a file's header and reads as far into the file as the header
// says, so a file cut short, one of another table, or a header whose
// decoding tables loop must never reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most men of any Syzygy table (kings included).
constexpr int SyzygyMaxTableMen = 7;

struct SyzygyName {
    std::string material;  // "KQvKR": the side with more or stronger men first
    bool dtz;              // a .rtbz file (distance to zeroing), else .rtbw (win, draw, loss)
    int men;
    // Men by side (0 the first side of the name) and type, pawn = 0 ... king = 5.
    int count[2][6];
};

// Reads a file name such as "KQvKR.rtbw"; false if it names no table the
// library looks for (pieces out of order, the weaker side first, too many men).
bool ParseSyzygyName(const std::string& fileName, SyzygyName* name);

// How much of a file's start SyzygyFileFault needs at most.
constexpr size_t SyzygyHeaderBytes = 1 << 18;

// What is wrong with the file of that name (empty when nothing is): header
// holds its first bytes (headerSize of them, all when the file is shorter
// than SyzygyHeaderBytes), fileSize is its length. The checks: the magic
// number of its kind, the men its header lists against those of its name,
// the structure of the header, and the size the header gives the file.
std::string SyzygyFileFault(const SyzygyName& name, const unsigned char* header, size_t headerSize,
                            uint64_t fileSize);
