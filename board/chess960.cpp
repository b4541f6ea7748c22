#include "board/chess960.h"

#include <cctype>

namespace {

// The knights' places among the five squares the bishops and queen leave.
constexpr int KnightPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts piece on the place-th empty square of rank (counted from 0).
void PutOnEmpty(std::string& rank, int place, char piece) {
    for (char& square : rank)
        if (square == '.' && place-- == 0) {
            square = piece;
            return;
        }
}

}  // namespace

std::string Chess960BackRank(int number) {
    std::string rank(8, '.');
    rank[2 * (number % 4) + 1] = 'B';
    number /= 4;
    rank[2 * (number % 4)] = 'B';
    number /= 4;
    PutOnEmpty(rank, number % 6, 'Q');
    number /= 6;
    // The second knight first: the first one's square is then still counted.
    PutOnEmpty(rank, KnightPairs[number][1], 'N');
    PutOnEmpty(rank, KnightPairs[number][0], 'N');
    for (char piece : {'R', 'K', 'R'}) PutOnEmpty(rank, 0, piece);
    return rank;
}

std::string Chess960StartFen(int number) {
    std::string white = Chess960BackRank(number), black;
    // The short wing's rook (the later one) first: HAha.
    std::string rights;
    for (size_t file = 0; file < white.size(); file++) {
        black += static_cast<char>(tolower(white[file]));
        if (white[file] == 'R') rights.insert(rights.begin(), static_cast<char>('A' + file));
    }
    std::string blackRights;
    for (char c : rights) blackRights += static_cast<char>(tolower(c));
    return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w " + rights + blackRights + " - 0 1";
}
