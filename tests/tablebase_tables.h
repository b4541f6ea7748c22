// Helpers for the tablebase tests: where Debian's Gaviota tables live, and
// positions built from lists of men.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"
#include "tests/board_text.h"

// Debian's gaviotatb package: the 3-men tables in four compression schemes.
inline std::string TableDirectory(int scheme) {
    // Appended rather than added to the literal: GCC 12 takes the latter for
    // a read past the literal's end when it inlines it across files.
    std::string directory = "/usr/share/gaviotatb/gtb";
    directory += std::to_string(scheme);
    return directory;
}

#define SKIP_WITHOUT_TABLES()                              \
    if (!std::filesystem::is_directory(TableDirectory(4))) \
    GTEST_SKIP() << "Gaviota tables not installed (package gaviotatb)"

// Square number of a name such as "e4".
constexpr int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

struct Man {
    char piece;  // FEN letter
    int square;  // a1 = 0 ... h8 = 63
};

// FEN text of the men with side (0 White, 1 Black) to move.
inline std::string MenFen(const std::vector<Man>& men, int side, const char* ep = "-") {
    char board[64] = {};
    for (const Man& m : men) board[m.square] = m.piece;
    return PlacementFen(board) + (side ? " b - " : " w - ") + ep;
}

// The same position with colours exchanged and the board turned top to bottom.
inline std::vector<Man> MirroredMen(const std::vector<Man>& men) {
    std::vector<Man> mirrored;
    for (const Man& m : men) {
        char c = m.piece >= 'a' ? static_cast<char>(m.piece - 32) : static_cast<char>(m.piece + 32);
        mirrored.push_back({c, m.square ^ 56});
    }
    return mirrored;
}

// A random legal placement of the pieces (FEN letters, kings added) with
// side to move: men on distinct squares, no pawn on the first or last rank,
// the side not to move not in check.
inline std::vector<Man> RandomMen(std::mt19937& random, const std::string& pieces, int side) {
    for (;;) {
        std::vector<Man> men = {{'K', static_cast<int>(random() % 64)},
                                {'k', static_cast<int>(random() % 64)}};
        for (char c : pieces) men.push_back({c, static_cast<int>(random() % 64)});
        bool placeable = true;
        for (size_t i = 0; i < men.size(); i++) {
            int rank = men[i].square / 8;
            if ((men[i].piece == 'P' || men[i].piece == 'p') && (rank == 0 || rank == 7)) placeable = false;
            for (size_t j = 0; j < i; j++) placeable = placeable && men[i].square != men[j].square;
        }
        if (!placeable) continue;
        Position* p = NewPosition(MenFen(men, side).c_str());
        bool legal = !InCheck(p, side ^ 1);
        FreePosition(p);
        if (legal) return men;
    }
}
