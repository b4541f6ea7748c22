/*
 * Castling rights pass here between FEN letters, the board and the per-wing rules that castling
 * moves need. Reading a letter looks at the board alone and hands back a side, a wing and a rook
 * square, or an error text, without changing the position. Granting by placement writes Castle and
 * the rook squares, and building the rules then reads both, so it has to run after them. Standard
 * chess takes its squares from two constant tables, while Chess960 searches the back rank.
 */
#include "board/castling.h"

#include <cstring>

#include "board/tables.h"

namespace {

// Indexed by side, then wing with the short one first: h1 is 7 and a1 is 0, h8 is 63 and a8 is 56.
constexpr int StandardRook[2][2] = {{7, 0}, {63, 56}};
constexpr int StandardKing[2] = {4, 60};

int BackRank(int side) { return side == White ? 0 : 56; }

// Board holds a piece as its type, negated for Black.
signed char Code(int side, int type) { return static_cast<signed char>(side == White ? type : -type); }

// The square of side's king on its back rank, or -1.
int KingOnBackRank(const Position* p, int side) {
    for (int sq = BackRank(side); sq < BackRank(side) + 8; sq++)
        if (p->Board[sq] == Code(side, King)) return sq;
    return -1;
}

// The outermost rook of side on its back rank on the wing of the king on
// king, or -1.
int OutermostRook(const Position* p, int side, int wing, int king) {
    // The walk starts in the wing's corner and moves toward the king, so the first rook met is the
    // outermost. It ends only at king, which must therefore be a square of this back rank.
    int step = wing == ShortWing ? -1 : 1;
    for (int sq = wing == ShortWing ? BackRank(side) + 7 : BackRank(side); sq != king; sq += step)
        if (p->Board[sq] == Code(side, Rook)) return sq;
    return -1;
}

// The squares from a to b, both included (two squares of one rank).
BitBoard Span(int a, int b) { return InBetween[a][b] | SetMask[a] | SetMask[b]; }

CastlingLetter StandardLetter(const Position* p, char letter, int side) {
    char upper = static_cast<char>(side == White ? letter : letter - 32);
    int wing = upper == 'K' || upper == 'H' ? ShortWing : upper == 'Q' || upper == 'A' ? LongWing : -1;
    // The file letters B to G end here. The wing of 0 is a mere filler, so callers must look at
    // error first.
    if (wing < 0) return {side, 0, -1, "a castling right that standard chess does not have"};
    int rook = StandardRook[side][wing];
    if (p->Board[StandardKing[side]] != Code(side, King) || p->Board[rook] != Code(side, Rook))
        return {side, wing, -1, "a castling right without its king and rook at home"};
    return {side, wing, rook, nullptr};
}

CastlingLetter Chess960Letter(const Position* p, char letter, int side) {
    char upper = static_cast<char>(side == White ? letter : letter - 32);
    int king = KingOnBackRank(p, side);
    if (king < 0) return {side, 0, -1, "a castling right without its king on the back rank"};
    if (upper == 'K' || upper == 'Q') {
        int wing = upper == 'K' ? ShortWing : LongWing;
        int rook = OutermostRook(p, side, wing, king);
        if (rook < 0) return {side, wing, -1, "a castling right without its rook"};
        return {side, wing, rook, nullptr};
    }
    // K and Q are dealt with above, since they would give files off the board. A file letter can
    // also name an inner rook: G with the king on f1 gives file 6, the short wing and square 6.
    int file = upper - 'A';
    if (file == FileOf(king)) return {side, 0, -1, "a castling right on the file of the king"};
    int wing = file > FileOf(king) ? ShortWing : LongWing;
    int rook = BackRank(side) + file;
    if (p->Board[rook] != Code(side, Rook)) return {side, wing, -1, "a castling right without its rook"};
    return {side, wing, rook, nullptr};
}

}  // namespace

// strchr also finds the terminating zero, hence the separate test of c.
bool IsCastlingLetter(char c) { return c && strchr("KQkqABCDEFGHabcdefgh", c); }

CastlingLetter ReadCastlingLetter(const Position* p, char letter) {
    int side = letter >= 'a' ? Black : White;
    // Must precede the dispatch: Chess960Letter turns the letter into a board index unchecked.
    if (!IsCastlingLetter(letter)) return {side, 0, -1, "a character that is no castling right"};
    return p->Chess960 ? Chess960Letter(p, letter, side) : StandardLetter(p, letter, side);
}

void BuildCastlingRules(Position* p) {
    CastlingRules& r = p->Castling;
    memset(r.Keeps, -1, sizeof r.Keeps);
    for (int side = White; side <= Black; side++) {
        for (int wing = ShortWing; wing <= LongWing; wing++) {
            if (!p->Chess960) r.RookSquare[side][wing] = StandardRook[side][wing];
            // Cleared before the rights test, so that a wing without its right keeps no rules from
            // an earlier position.
            r.Word[side][wing] = 0;
            r.MustBeEmpty[side][wing] = r.MustBeSafe[side][wing] = 0;
            if (!(p->Castle & CastleMask[side][wing])) continue;
            int king = p->KingSq[side], rook = r.RookSquare[side][wing];
            int kingTo = BackRank(side) + (wing == ShortWing ? 6 : 2);
            int rookTo = BackRank(side) + (wing == ShortWing ? 5 : 3);
            r.Word[side][wing] = MakeMoveWord(king, kingTo, wing == ShortWing ? MoveCastleShort : MoveCastleLong);
            // Both paths count, less the two squares the pieces leave. For White's standard long
            // wing the king covers c1 to e1 and the rook a1 to d1, which leaves b1, c1 and d1.
            r.MustBeEmpty[side][wing] = (Span(king, kingTo) | Span(rook, rookTo)) & ClearMask[king] & ClearMask[rook];
            r.MustBeSafe[side][wing] = Span(king, kingTo) & ClearMask[king];
            r.Keeps[rook] = static_cast<signed char>(r.Keeps[rook] & ~CastleMask[side][wing]);
        }
    }
}

void GrantCastlingByPlacement(Position* p) {
    p->Castle = 0;
    for (int side = White; side <= Black; side++) {
        int king = p->Chess960 ? KingOnBackRank(p, side) : StandardKing[side];
        if (king < 0 || p->Board[king] != Code(side, King)) continue;
        for (int wing = ShortWing; wing <= LongWing; wing++) {
            int rook = p->Chess960 ? OutermostRook(p, side, wing, king) : StandardRook[side][wing];
            // The test for -1 comes first, as it would otherwise index Board.
            if (rook < 0 || p->Board[rook] != Code(side, Rook)) continue;
            p->Castle |= CastleMask[side][wing];
            p->Castling.RookSquare[side][wing] = rook;
        }
    }
}

void WriteCastlingField(const Position* p, char out[5]) {
    constexpr char Standard[2][2] = {{'K', 'Q'}, {'k', 'q'}};
    char* c = out;
    for (int side = White; side <= Black; side++)
        for (int wing = ShortWing; wing <= LongWing; wing++) {
            if (!(p->Castle & CastleMask[side][wing])) continue;
            int file = FileOf(p->Castling.RookSquare[side][wing]);
            *c++ = p->Chess960 ? static_cast<char>((side == White ? 'A' : 'a') + file) : Standard[side][wing];
        }
    if (c == out) *c++ = '-';
    *c = '\0';
}
