#include "records/pgnwrite.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "board/makemove.h"
#include "board/notation.h"
#include "board/status.h"
#include "frontend/state.h"
#include "records/eco.h"

namespace {

constexpr const char* EngineName = "Kiv 0.8.7b";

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

void WriteTags(FILE* pgn, const Position* p, const char* result) {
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
    char eco[EcoTextSize];
    if (GameEcoCode(p, eco)) fprintf(pgn, "[ECO \"%.3s\"]\n", eco);
    fprintf(pgn, "[White \"%s\"]\n", engineSide == White ? EngineName : opponentName);
    fprintf(pgn, "[Black \"%s\"]\n", engineSide == Black ? EngineName : opponentName);
    fprintf(pgn, "[Result \"%s\"]\n\n", ResultTag(result));
}

// Writes the moves from the set-up position, about 68 columns to a line.
void WriteMoves(FILE* pgn, Position* p, const int* moves, int count) {
    PgnMoveText text{pgn, 0};
    for (int i = 0; i < count; i++) {
        WritePgnMove(text, p, moves[i], i);
        MakeMove(p, moves[i]);
    }
}

}  // namespace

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

const char* NextSaveFileName() {
    static char name[32];
    struct stat status;
    for (int n = 0; n < 100000; n++) {
        snprintf(name, sizeof name, "save_%03d.pgn", n);
        if (stat(name, &status) != 0) break;
    }
    return name;
}

void SaveGame(Position* p, const char* file) {
    if (p->Ply < 1) return;
    FILE* pgn = fopen(file, "w");
    if (!pgn) return;
    const char* result = GameResult(p);
    if (!result) result = "*";
    WriteTags(pgn, p, result);
    // Back to the set-up position, keeping the moves to replay them in SAN.
    int moves[GameLogSize];
    int count = p->Ply;
    for (int i = count - 1; i >= 0; i--) {
        moves[i] = p->GameLog[i].Move;
        UnmakeMove(p, moves[i]);
    }
    WriteMoves(pgn, p, moves, count);
    fprintf(pgn, "\n%s\n\n", result);
    fclose(pgn);
}
