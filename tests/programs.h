// Where the programs that tests run as oracles or opponents are installed:
// Debian puts engines in /usr/games, which is not on root's PATH.
#pragma once

#include <cstdio>
#include <string>

// The path of an installed program (/usr/games first, then /usr/bin), or
// an empty text when neither has it.
inline std::string InstalledProgram(const char* name) {
    for (const char* dir : {"/usr/games/", "/usr/bin/"}) {
        std::string path = std::string(dir) + name;
        if (FILE* f = fopen(path.c_str(), "r")) {
            fclose(f);
            return path;
        }
    }
    return {};
}
