// SAN and coordinate move text: the first line sets up a position, each word
// of the rest is parsed both ways and, when it names a move, made.
#include <cstring>

#include "base/text.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    std::string text = FuzzText(data, size);
    size_t newline = text.find('\n');
    std::string fen = newline == std::string::npos ? InitialFen : text.substr(0, newline);
    std::string words = newline == std::string::npos ? text : text.substr(newline + 1);
    Position* p = NewPosition(fen.c_str());
    char* cursor = words.data();
    while (char* word = NextToken(" \t\r\n", &cursor)) {
        int san = ParseSAN(word, p);
        int coordinates = ParseCoordinates(p, word);
        int move = san ? san : coordinates;
        if (!move || !HistoryHasRoom(p)) continue;
        MoveToSAN(p, move);
        MakeMove(p, move);
    }
    FreePosition(p);
    return 0;
}
