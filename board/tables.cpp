/*
 * Builds the lookup tables of the board at compile time from a few small generators. Squares are
 * numbered rank * 8 + file with both counted from 0, so a1 is 0 and h8 is 63. The attack tables
 * walk from square to square, testing file and rank separately so that nothing wraps round an
 * edge, while the area tables are unions of rectangles clipped to the board. The helpers stand
 * before the tables because a constant expression can call only functions already defined.
 */
#include "board/tables.h"

namespace {

// Each pair is a file step and a rank step, in rows indexed by piece type. The pawn's row is
// empty, as its captures depend on the side and have their own builder.
constexpr int Direction[7][8][2] = {
    {},
    {},
    {{-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}},  // knight
    {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}},                                      // bishop
    {{0, 1}, {1, 0}, {0, -1}, {-1, 0}},                                        // rook
    {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}},    // queen
    {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}},    // king
};
// The unused pairs of the shorter rows are {0, 0}. A slider following one would never leave the
// board, so these counts must match the rows.
constexpr int DirectionCount[7] = {0, 0, 8, 4, 4, 8, 8};
// True for the pieces that go on to the edge, false for those that stop after one step.
constexpr bool Steps[7] = {false, false, false, true, true, true, false};

constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Unit step from a toward b when they share a line, else {0, 0}.
constexpr bool LineStep(int a, int b, int& df, int& dr) {
    int fa = FileOf(a), ra = RankOf(a), fb = FileOf(b), rb = RankOf(b);
    int f = fb - fa, r = rb - ra;
    if (a == b) return false;
    // A shared line needs an equal file, an equal rank or equal distances in both: a1 to c3 has f
    // = r = 2 and step {1, 1}, while a1 to b3 has no line.
    if (f != 0 && r != 0 && f != r && f != -r) return false;
    df = (f > 0) - (f < 0);
    dr = (r > 0) - (r < 0);
    return true;
}

// Both ends are left out: a1 and d4 give b2 and c3, and neighbours give the empty set. The walk
// stops only at b, which it is sure to meet because LineStep has found b on the line.
constexpr SquarePairSets BuildInBetween() {
    SquarePairSets t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            int df = 0, dr = 0;
            if (!LineStep(a, b, df, dr)) continue;
            int f = FileOf(a) + df, r = RankOf(a) + dr;
            while (r * 8 + f != b) {
                t[a][b] |= SquareBit(r * 8 + f);
                f += df;
                r += dr;
            }
        }
    return t;
}

// The squares behind b as seen from a, up to the edge: a1 and d4 give e5, f6, g7 and h8. Unlike in
// InBetween, the order of the pair matters.
constexpr SquarePairSets BuildRayBeyond() {
    SquarePairSets t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            int df = 0, dr = 0;
            if (!LineStep(a, b, df, dr)) continue;
            for (int f = FileOf(b) + df, r = RankOf(b) + dr; OnBoard(f, r); f += df, r += dr)
                t[a][b] |= SquareBit(r * 8 + f);
        }
    return t;
}

// This is the reach on an empty board; blocking pieces play no part.
constexpr SquareSets BuildPieceAttacks(int type) {
    SquareSets t{};
    for (int s = 0; s < 64; s++)
        for (int d = 0; d < DirectionCount[type]; d++)
            for (int f = FileOf(s) + Direction[type][d][0], r = RankOf(s) + Direction[type][d][1];
                 OnBoard(f, r); f += Direction[type][d][0], r += Direction[type][d][1]) {
                t[s] |= SquareBit(r * 8 + f);
                if (!Steps[type]) break;
            }
    return t;
}

// Capture squares only: a white pawn on e4 (28) gets 35 and 37, which are d5 and f5.
constexpr SquareSets BuildPawnAttacks(int side) {
    SquareSets t{};
    int dr = side == White ? 1 : -1;
    for (int s = 0; s < 64; s++)
        for (int df : {-1, 1})
            if (OnBoard(FileOf(s) + df, RankOf(s) + dr)) t[s] |= SquareBit(s + 8 * dr + df);
    return t;
}

// Union of the squares with file in [f0, f1] and rank in [r0, r1].
constexpr BitBoard Area(int f0, int f1, int r0, int r1) {
    // Limits may lie outside the board, and an upper limit below the lower one gives the empty
    // set. The tables below rely on this when they pass r + 1 = 8 or f - 1 = -1.
    BitBoard b = 0;
    for (int r = r0 < 0 ? 0 : r0; r <= r1 && r < 8; r++)
        for (int f = f0 < 0 ? 0 : f0; f <= f1 && f < 8; f++) b |= SquareBit(r * 8 + f);
    return b;
}

constexpr BitBoard AdjacentArea(int file, int r0, int r1) {
    return (file > 0 ? Area(file - 1, file - 1, r0, r1) : 0) | (file < 7 ? Area(file + 1, file + 1, r0, r1) : 0);
}

template <typename F>
constexpr SquareSets PerSquare(F f) {
    SquareSets t{};
    for (int s = 0; s < 64; s++) t[s] = f(FileOf(s), RankOf(s), s);
    return t;
}

template <typename F>
constexpr FileSets PerLine(F f) {
    FileSets t{};
    for (int i = 0; i < 8; i++) t[i] = f(i);
    return t;
}

// The set named by a text of blank-separated squares such as "a2 b3 c2".
constexpr BitBoard Squares(const char* text) {
    BitBoard b = 0;
    for (const char* p = text; *p; p++)
        if (*p >= 'a' && *p <= 'h') {
            // The rank digit must directly follow its letter: "b3" gives 2 * 8 + 1 = 17.
            b |= SquareBit((p[1] - '1') * 8 + (p[0] - 'a'));
            p++;
        }
    return b;
}

constexpr int Abs(int x) { return x < 0 ? -x : x; }

}  // namespace


// A constexpr variable at namespace scope is local to its source file unless it was declared
// extern before, so a table used elsewhere needs that declaration.
constexpr SquareSets WhitePawnAttacks = BuildPawnAttacks(White);
constexpr SquareSets BlackPawnAttacks = BuildPawnAttacks(Black);
constexpr SquareSets KnightAttacks = BuildPieceAttacks(Knight);
constexpr SquareSets KingAttacks = BuildPieceAttacks(King);
constexpr SquareSets BishopRays = BuildPieceAttacks(Bishop);
constexpr SquareSets RookRays = BuildPieceAttacks(Rook);
constexpr SquareSets QueenRays = BuildPieceAttacks(Queen);

constexpr SquarePairSets InBetween = BuildInBetween();
constexpr SquarePairSets RayBeyond = BuildRayBeyond();

// One table serves both sides, since a pawn moving forward can reach only its own last rank.
constexpr std::array<int, 64> PromoRank = [] {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; s++) t[s] = RankOf(s) == 0 || RankOf(s) == 7;
    return t;
}();

// Links the square a double step passes over with the square it ends on, in both directions: e3
// (20) gives e4 (28) and e4 gives e3, as do e6 and e5 for Black. Other ranks give 0.
constexpr std::array<int, 64> EnPassantSquare = [] {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; s++) {
        int r = RankOf(s);
        t[s] = (r == 2 || r == 4) ? s + 8 : (r == 3 || r == 5) ? s - 8 : 0;
    }
    return t;
}();

// Indexed by side, with ranks seen from that side: White's seventh is rank index 6, Black's is 1.
constexpr std::array<BitBoard, 2> SeventhRank = {Area(0, 7, 6, 6), Area(0, 7, 1, 1)};
constexpr std::array<BitBoard, 2> ThirdRank = {Area(0, 7, 2, 2), Area(0, 7, 5, 5)};

constexpr FileSets FileMask = PerLine([](int i) { return Area(i, i, 0, 7); });
constexpr FileSets RankMask = PerLine([](int i) { return Area(0, 7, i, i); });
constexpr FileSets AdjacentFiles = PerLine([](int i) { return AdjacentArea(i, 0, 7); });
constexpr FileSets FilesLeft = PerLine([](int i) { return i ? Area(0, i - 1, 0, 7) : 0; });
constexpr FileSets FilesRight = PerLine([](int i) { return i < 7 ? Area(i + 1, 7, 0, 7) : 0; });

constexpr SquareSets FileAbove = PerSquare([](int f, int r, int) { return Area(f, f, r + 1, 7); });
constexpr SquareSets FileBelow = PerSquare([](int f, int r, int) { return Area(f, f, 0, r - 1); });
constexpr SquareSets AdjacentAbove = PerSquare([](int f, int r, int) { return AdjacentArea(f, r + 1, 7); });
constexpr SquareSets AdjacentBelow = PerSquare([](int f, int r, int) { return AdjacentArea(f, 0, r - 1); });
constexpr SquareSets AdjacentAtOrAbove = PerSquare([](int f, int r, int) { return AdjacentArea(f, r, 7); });
constexpr SquareSets AdjacentAtOrBelow = PerSquare([](int f, int r, int) { return AdjacentArea(f, 0, r); });
// The pawn's own file and its neighbours on all ranks ahead; for e4 these are the twelve squares
// from d5 to f8. An enemy pawn there could block it or capture it on its way.
constexpr SquareSets WhitePassedMask = PerSquare([](int f, int r, int) { return Area(f - 1, f + 1, r + 1, 7); });
constexpr SquareSets BlackPassedMask = PerSquare([](int f, int r, int) { return Area(f - 1, f + 1, 0, r - 1); });
// Neighbours on the next file to the right only, so an adjacent pair is found from its left square
// alone. Diagonal squares on the first or last rank, where no pawn can stand, are left out: e2
// gives f2 and f3 but not f1.
constexpr SquareSets RightNeighbours = PerSquare([](int f, int r, int s) {
    if (f == 7) return BitBoard(0);
    BitBoard b = SquareBit(s + 1);
    if (r >= 2) b |= SquareBit(s - 7);
    if (r <= 5) b |= SquareBit(s + 9);
    return b;
});
// The squares no farther in king moves from the promotion square than the pawn is in single steps.
// A pawn on e5 has three to go, which gives files b to h on ranks 5 to 8.
constexpr SquareSets WhitePawnSquare = PerSquare([](int f, int r, int) {
    BitBoard b = 0;
    for (int t = 0; t < 64; t++)
        if (Abs(FileOf(t) - f) <= 7 - r && 7 - RankOf(t) <= 7 - r) b |= SquareBit(t);
    return b;
});
// The same for Black, whose pawn has r steps to the first rank.
constexpr SquareSets BlackPawnSquare = PerSquare([](int f, int r, int) {
    BitBoard b = 0;
    for (int t = 0; t < 64; t++)
        if (Abs(FileOf(t) - f) <= r && RankOf(t) <= r) b |= SquareBit(t);
    return b;
});

constexpr BitBoard LightSquares = [] {
    BitBoard b = 0;
    // An odd sum is a light square: a1 has 0 and is dark, h1 has 7 and is light.
    for (int s = 0; s < 64; s++)
        if ((FileOf(s) + RankOf(s)) & 1) b |= SquareBit(s);
    return b;
}();
constexpr BitBoard DarkSquares = ~LightSquares;
constexpr BitBoard EdgeSquares = Area(0, 7, 0, 0) | Area(0, 7, 7, 7) | Area(0, 0, 0, 7) | Area(7, 7, 0, 7);
constexpr BitBoard NotFileA = Area(1, 7, 0, 7);
constexpr BitBoard NotFileH = Area(0, 6, 0, 7);
constexpr BitBoard FilesEtoH = Area(4, 7, 0, 7);
constexpr BitBoard FilesAtoD = Area(0, 3, 0, 7);
constexpr BitBoard CornerA1 = Squares("a1 b1 a2 b2");
constexpr BitBoard CornerH1 = Squares("g1 h1 g2 h2");
constexpr BitBoard CornerA8 = Squares("a7 b7 a8 b8");
constexpr BitBoard CornerH8 = Squares("g7 h7 g8 h8");
constexpr BitBoard MaskA2B3C2 = Squares("a2 b3 c2");
constexpr BitBoard MaskF2G3H2 = Squares("f2 g3 h2");
constexpr BitBoard MaskA7B6C7 = Squares("a7 b6 c7");
constexpr BitBoard MaskF7G6H7 = Squares("f7 g6 h7");
// The sets from here to MaskA7A8B8 are mirror images of two shapes, a pair and a corner triple,
// across the files and the ranks.
constexpr BitBoard MaskF1G1 = Squares("f1 g1");
constexpr BitBoard MaskG1H1H2 = Squares("g1 h1 h2");
constexpr BitBoard MaskB1C1 = Squares("b1 c1");
constexpr BitBoard MaskA1B1A2 = Squares("a1 b1 a2");
constexpr BitBoard MaskF8G8 = Squares("f8 g8");
constexpr BitBoard MaskH7G8H8 = Squares("h7 g8 h8");
constexpr BitBoard MaskB8C8 = Squares("b8 c8");
constexpr BitBoard MaskA7A8B8 = Squares("a7 a8 b8");
constexpr BitBoard MaskD1E1 = Squares("d1 e1");
