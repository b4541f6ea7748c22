// PGN reading: the tag sections and move words of every game, played out
// as the book builder plays them, then the first game through LoadGame.
#include "board/makemove.h"
#include "board/notation.h"
#include "records/pgnread.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    FuzzWriteFile("games.pgn", data, size);
    FILE* pgn = fopen("games.pgn", "r");
    ResetPgnReader();
    PgnHeader header;
    while (ReadPgnHeader(pgn, &header) == 0) {
        Position* p = NewPosition(InitialFen);
        char token[PgnTokenSize];
        while (NextPgnMove(pgn, token) == 0) {
            if (p->Ply >= MaxGamePly) continue;
            if (int move = ParseSAN(token, p)) MakeMove(p, move);
        }
        FreePosition(p);
    }
    fclose(pgn);
    Position* p = NewPosition(InitialFen);
    LoadGame(p, "games.pgn");
    FreePosition(p);
    return 0;
}
