// Helpers for the evaluation tests: owned positions from FEN text and the
// colour-mirrored position.
#pragma once

#include <memory>
#include <string>

#include "board/position.h"

struct PositionDeleter {
    void operator()(Position* p) const { FreePosition(p); }
};
using PositionPtr = std::unique_ptr<Position, PositionDeleter>;

inline PositionPtr MakePosition(const std::string& fen) { return PositionPtr(NewPosition(fen.c_str())); }

// FEN text of p (board, side, castling, en passant); mirrored, the board
// is flipped top to bottom with the colours, the castling rights and the
// side to move swapped and the en-passant square mirrored.
inline std::string FenOf(const Position* p, bool mirrored = false) {
    auto square = [&](int sq) { return mirrored ? sq ^ 56 : sq; };
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = p->Board[square(rank * 8 + file)];
            if (mirrored) code = -code;
            if (!code) {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            char letter = " PNBRQK"[code < 0 ? -code : code];
            fen += code > 0 ? letter : char(letter - 'A' + 'a');
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += (p->ToMove == White) != mirrored ? " w " : " b ";
    const int castle = mirrored ? ((p->Castle & 3) << 2) | (p->Castle >> 2) : p->Castle;
    std::string rights;
    if (castle & WhiteShort) rights += 'K';
    if (castle & WhiteLong) rights += 'Q';
    if (castle & BlackShort) rights += 'k';
    if (castle & BlackLong) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    if (p->EnPassant) {
        int sq = square(p->EnPassant);
        fen += char('a' + sq % 8);
        fen += char('1' + sq / 8);
    } else {
        fen += '-';
    }
    return fen;
}

inline std::string MirroredFen(const Position* p) { return FenOf(p, true); }
