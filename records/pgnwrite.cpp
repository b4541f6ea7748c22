#include "records/pgnwrite.h"

#include <cstdio>
#include <sys/stat.h>

const char* NextSaveFileName() {
    static char name[32];
    struct stat status;
    for (int n = 0; n < 100000; n++) {
        snprintf(name, sizeof name, "save_%03d.pgn", n);
        if (stat(name, &status) != 0) break;
    }
    return name;
}

// Games are not written until the PGN writer lands.
void SaveGame(Position*, const char*) {}
