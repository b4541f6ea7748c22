#include "records/pgnwrite.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <ctime>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "base/output.h"
#include "board/status.h"
#include "records/eco.h"

namespace {


// The Result tag value for a result text.
const char* ResultTag(const char* result) {
    if (result[0] == '0' || (result[0] && result[1] && result[2] == '0')) {
        static char decisive[4];
        snprintf(decisive, sizeof decisive, "%.3s", result);
        return decisive;
    }
    if (!strncmp(result, "1/2", 3)) return "1/2-1/2";
    return "*";
}

// The tags of a game whose position is at its start; eco is its ECO code
// or null.
void WriteTags(FILE* pgn, const Position* start, const char* result, const char* eco, const GamePlayers& players) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[16], clock[16];
    strftime(date, sizeof date, "%Y.%m.%d", &local);
    strftime(clock, sizeof clock, "%H:%M:%S", &local);
    fprintf(pgn, "[Event \"Kiv game\"]\n");
    fprintf(pgn, "[Site \"%s\"]\n", "Your computer");
    fprintf(pgn, "[Date \"%s\"]\n", date);
    fprintf(pgn, "[Time \"%s\"]\n", clock);
    fprintf(pgn, "[Round \"?\"]\n");
    if (eco) fprintf(pgn, "[ECO \"%.3s\"]\n", eco);
    fprintf(pgn, "[White \"%s\"]\n", players.white);
    fprintf(pgn, "[Black \"%s\"]\n", players.black);
    fprintf(pgn, "[Result \"%s\"]\n", ResultTag(result));
    if (start->Chess960) WriteStartTags(pgn, start);
    fprintf(pgn, "\n");
}

// Writes the moves from the set-up position, about 68 columns to a line.
// A standard game numbers them from a White move whatever side was to move
// at the set-up, as no tag records it; a Chess960 game, whose FEN tag says
// the side, starts with "1..." when Black moves first.
void WriteMoves(FILE* pgn, Position* p, const int* moves, int count) {
    PgnMoveText text{pgn, 0};
    bool tagged = p->Chess960;
    for (int i = 0; i < count; i++) {
        WritePgnMove(text, p, moves[i], tagged ? GamePly(p) : i, tagged && i == 0);
        MakeMove(p, moves[i]);
    }
}

}  // namespace

void WriteStartTags(FILE* pgn, const Position* start) {
    std::string fen = PositionFen(start);
    if (start->Chess960) fprintf(pgn, "[Variant \"Chess960\"]\n");
    if (start->Chess960 || fen != InitialFen + std::string(" 0 1"))
        fprintf(pgn, "[SetUp \"1\"]\n[FEN \"%s\"]\n", fen.c_str());
}

int GamePly(const Position* p) { return p->Ply + (p->ToMove ^ (p->Ply & 1)); }

void WritePgnWord(PgnMoveText& text, const char* word) {
    fprintf(text.file, "%s ", word);
    text.column += static_cast<int>(strlen(word)) + 1;
    if (text.column > 67) {
        fprintf(text.file, "\n");
        text.column = 0;
    }
}

void WritePgnMove(PgnMoveText& text, Position* p, int move, int ply, bool numberBlack) {
    // An estimate of the number's width: one more digit from index 19 on.
    int width = (ply > 18) + (ply > 98);
    if (ply % 2 == 0) {
        fprintf(text.file, "%d. ", ply / 2 + 1);
        text.column += 3 + width;
    } else if (numberBlack) {
        fprintf(text.file, "%d... ", ply / 2 + 1);
        text.column += 5 + width;
    }
    WritePgnWord(text, MoveToSAN(p, move));
}

namespace {

// Writes the whole game of p; p is left as it was.
void WriteGame(LazyDatabase& eco, FILE* pgn, Position* p, const GamePlayers& players) {
    const char* result = GameResult(p);
    if (!result) result = "*";
    char code[EcoTextSize];
    bool classified = GameEcoCode(eco, p, code);
    // Back to the set-up position, keeping the moves to replay them in SAN.
    int moves[GameLogSize];
    int count = p->Ply;
    for (int i = count - 1; i >= 0; i--) {
        moves[i] = p->GameLog[i].Move;
        UnmakeMove(p, moves[i]);
    }
    WriteTags(pgn, p, result, classified ? code : nullptr, players);
    WriteMoves(pgn, p, moves, count);
    fprintf(pgn, "\n%s\n\n", result);
}

// Writes the game and closes the file: 0, or the error of a failed write
// (a full disk shows at the latest when the buffer is flushed).
int WriteAndClose(LazyDatabase& eco, FILE* pgn, Position* p, const GamePlayers& players) {
    errno = 0;
    WriteGame(eco, pgn, p, players);
    int error = fflush(pgn) != 0 || ferror(pgn) ? (errno ? errno : EIO) : 0;
    if (fclose(pgn) != 0 && !error) error = errno ? errno : EIO;
    return error;
}

// The autosave file of the game in play: claimed at its first save and
// locked for as long as the game goes on, so that another Kiv in the same
// directory neither writes to it nor learns it.
struct SaveFile {
    int fd = -1;
    char name[32] = "";
    bool reported = false;  // a failure is told once per game
};

SaveFile saveFile;

// Creates the first free save file, exclusively, and locks it; false with
// errno set when no file can be created.
bool ClaimSaveFile() {
    for (int n = 0; n < 100000; n++) {
        char name[32];
        snprintf(name, sizeof name, "save_%03d.pgn", n);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A learner may have taken the new file for an old one in between,
        // and deleted it: then it is no longer under its name.
        struct stat opened, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0 || stat(name, &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        saveFile.fd = fd;
        snprintf(saveFile.name, sizeof saveFile.name, "%s", name);
        return true;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

bool SaveGame(LazyDatabase& eco, Position* p, const char* file, const GamePlayers& players) {
    if (p->Ply < 1) return true;
    FILE* pgn = fopen(file, "w");
    int error = pgn ? WriteAndClose(eco, pgn, p, players) : errno;
    if (error) Print(0, "Couldn't write %s: %s\n", file, strerror(error));
    return !error;
}

void AutoSaveGame(LazyDatabase& eco, Position* p, const GamePlayers& players) {
    if (p->Ply < 1) return;
    int error = 0;
    if (saveFile.fd < 0 && !ClaimSaveFile()) error = errno;
    if (!error) {
        // Rewritten from its start through the claimed file, whose lock
        // stays on it (the copy of the descriptor shares its offset).
        int fd = dup(saveFile.fd);
        bool rewound = fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
        FILE* pgn = rewound ? fdopen(fd, "w") : nullptr;
        if (!pgn) {
            error = errno;
            if (fd >= 0) close(fd);
        } else {
            error = WriteAndClose(eco, pgn, p, players);
        }
    }
    if (error && !saveFile.reported)
        Print(0, "Couldn't save the game to %s: %s\n", saveFile.fd >= 0 ? saveFile.name : "save_NNN.pgn",
              strerror(error));
    saveFile.reported = saveFile.reported || error;
}

void StartNewSaveFile() {
    if (saveFile.fd >= 0) close(saveFile.fd);  // the file stays, for learning
    saveFile = SaveFile{};
}

bool HeldByAnotherKiv(const char* name, int* lock) {
    *lock = open(name, O_RDONLY | O_CLOEXEC);
    if (*lock < 0 || flock(*lock, LOCK_EX | LOCK_NB) == 0) return false;
    close(*lock);
    *lock = -1;
    return true;
}
