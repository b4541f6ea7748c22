// Syzygy table files as the probing library finds them: their names, and
// the checks a file passes before the library may read it. The library
// trusts a file's header and reads as far into the file as the header
// says, so a file cut short, one of another table, or a header whose
// decoding tables loop must never reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// How much of a file's start holds its header at most.
constexpr size_t SyzygyHeaderBytes = 1 << 18;
// The index and size sections of a file are checked when they take no more
// than this (every table of up to six men): larger ones would take longer
// to read at every load than the tables are worth then.
constexpr uint64_t SyzygyCheckedSections = uint64_t(16) << 20;

// Reads length bytes of a file at offset into the buffer; false when the
// file does not have them, or cannot be read.
using SyzygyReader = std::function<bool(uint64_t offset, size_t length, unsigned char* into)>;

// What is wrong with the file of that name (empty when nothing is), of
// fileSize bytes, read through read. The checks: the magic number of its
// kind, the men its header lists against those of its name, the structure
// of the header, the size the header gives the file, and that the index of
// each part agrees with its block sizes. The compressed blocks are not
// checked: only decoding them, or the generator's checksum (a read of the
// whole file), could tell damaged ones from sound; *dataStart, when asked,
// gets where they begin.
std::string SyzygyFileFault(const SyzygyName& name, uint64_t fileSize, const SyzygyReader& read,
                            uint64_t* dataStart = nullptr);
