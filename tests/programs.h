// Where the programs that tests run as oracles or opponents are installed:
// Debian puts engines in /usr/games, which is not on root's PATH.
#pragma once

#include <cstdio>
#include <string>

// The path of an installed program (/usr/games first, then /usr/bin), or
// nullptr when neither has it.
inline const char* InstalledProgram(const char* name) {
    static thread_local std::string path;
    for (const char* dir : {"/usr/games/", "/usr/bin/"}) {
        path = std::string(dir) + name;
        if (FILE* f = fopen(path.c_str(), "r")) {
            fclose(f);
            return path.c_str();
        }
    }
    return nullptr;
}
