// Small helpers shared by the board tests.
#pragma once

#include <memory>

#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"

constexpr int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

struct PositionDeleter {
    void operator()(Position* p) const { FreePosition(p); }
};
using PositionPtr = std::unique_ptr<Position, PositionDeleter>;

inline PositionPtr Fen(const char* text) { return PositionPtr(NewPosition(text)); }
// The same, with the text's EPD bm and am moves.
inline PositionPtr Fen(const char* text, EpdMoves* moves) { return PositionPtr(NewPosition(text, false, moves)); }

// Plays SAN moves; a move that does not parse fails the calling test.
inline bool Play(Position* p, std::initializer_list<const char*> moves) {
    for (const char* m : moves) {
        int move = ParseSAN(m, p);
        if (!move) return false;
        MakeMove(p, move);
    }
    return true;
}
