// The placement field of a FEN for a board given as 64 FEN letters (0 for an
// empty square, a1 = 0 ... h8 = 63): positions that tests, benchmarks and fuzz
// targets build from lists of men.
#pragma once

#include <string>

inline std::string PlacementFen(const char (&board)[64]) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            char c = board[rank * 8 + file];
            if (!c) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    return fen;
}
