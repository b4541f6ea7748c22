// The Polyglot book reader: the input is the .bin file. A book it takes is
// then played from a few positions (castling both ways, promotions and an
// en-passant capture among their moves): its moves listed and its best
// move played, ply after ply, until the book has none.
#include "board/makemove.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* Starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/pP1p1ppp/8/8/8/8/Pp1P1PPP/R3K2R w KQkq - 0 1",
    "r3k2r/pP1p1ppp/8/8/8/8/Pp1P1PPP/R3K2R b KQkq - 0 1",
};
constexpr int MaxPlies = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    FuzzWriteFile("book.bin", data, size);
    // The best move, not a draw: the same input always takes the same path.
    PolyglotBook book;
    book.bestMove = true;
    if (book.Open("book.bin")) {
        for (const char* fen : Starts) {
            Position* p = NewPosition(fen);
            for (int ply = 0; ply < MaxPlies; ply++) {
                book.Show(p);
                const int move = book.Choose(p);
                if (!move) break;
                MakeMove(p, move);
            }
            FreePosition(p);
        }
    }
    return 0;
}
