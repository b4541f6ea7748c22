// FEN/EPD set-up text: the position is set up, shown, and every legal move
// is named, made and taken back.
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "records/boardview.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    std::string text = FuzzText(data, size);
    Position* p = NewPosition(text.c_str());
    ShowBoardWithThreats(p);
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    for (int i = 0; i < count; i++) {
        MoveToSAN(p, moves[i]);
        MakeMove(p, moves[i]);
        int replies[MaxMoves];
        GenLegal(p, replies);
        UnmakeMove(p, moves[i]);
    }
    FreePosition(p);
    return 0;
}
