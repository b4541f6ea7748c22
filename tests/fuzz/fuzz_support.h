// Shared set-up of the libFuzzer targets: keys drawn once, messages kept
// off the console, and a private working directory for the readers that
// take file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/output.h"
#include "board/keys.h"

// Draws the keys and silences Print once per process.
inline void FuzzSetUp() {
    static bool done = [] {
        InitHashKeys();
        verbosity = 0;
        return true;
    }();
    (void)done;
}

// Makes a fresh temporary directory the working directory, once per
// process: in memory where there is such a file system, since the database
// writers flush every file they complete to disk.
inline void FuzzWorkInScratchDirectory() {
    static bool done = [] {
        char pattern[] = "/dev/shm/kiv-fuzz-XXXXXX";
        char fallback[] = "/tmp/kiv-fuzz-XXXXXX";
        char* dir = mkdtemp(pattern);
        if (!dir) dir = mkdtemp(fallback);
        if (!dir || chdir(dir) != 0) abort();
        static std::string made = dir;
        atexit([] { std::filesystem::remove_all(made); });
        return true;
    }();
    (void)done;
}

// Writes the bytes to a file of the working directory.
inline void FuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

// The bytes as text (NUL bytes included, as a file would hold them).
inline std::string FuzzText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
