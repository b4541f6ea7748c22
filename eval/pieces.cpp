/*
 * Scores knights, bishops, rooks, queens and kings, each exported function giving one term from
 * White's point of view. The work is done by templates written once for Side, which turn squares
 * and masks to White's side with Relative; the exported functions subtract one side's result from
 * the other's. A side's weights come from the opponent's material index, so White's terms use mB
 * and Black's mW. KingShelter, KingPlacement and KnightTerms also read a PawnInfo, which must
 * already be filled for the same position. No state is kept between calls, so their order is free.
 */
#include "eval/pieces.h"

#include <array>

#include "eval/relative.h"
#include "eval/weights.h"

namespace {

// Square tables, written from White's side with rank 8 on top; Black reads
// the vertically mirrored square.
using Table = std::array<int, 64>;

// Used at full value whatever the material, unlike the bishop and rook tables, which are scaled by
// the midgame weight.
constexpr Table KnightSquare = FromDiagram<int>({
    -130, -130, -130, -130, -130, -130, -130, -130,  //
    -130, 90,   160,  160,  160,  160,  90,   -130,  //
    -130, 190,  250,  250,  250,  250,  190,  -130,  //
    -130, 130,  190,  250,  250,  190,  130,  -130,  //
    -160, 130,  190,  190,  190,  190,  130,  -160,  //
    -160, 60,   130,  130,  130,  130,  60,   -160,  //
    -160, -30,  60,   60,   60,   60,   -30,  -160,  //
    -160, -160, -160, -160, -160, -160, -160, -160,
});

// Added on top of KnightSquare, and only when no enemy pawn ahead on an adjacent file could still
// come to drive the knight away.
constexpr Table KnightOutpost = FromDiagram<int>({
    0, 0, 0,  0,   0,   0,  0, 0,  //
    0, 0, 40, 80,  80,  40, 0, 0,  //
    0, 0, 80, 120, 120, 80, 0, 0,  //
    0, 0, 80, 100, 100, 80, 0, 0,  //
    0, 0, 0,  40,  40,  0,  0, 0,  //
    0, 0, 0,  0,   0,   0,  0, 0,  //
    0, 0, 0,  0,   0,   0,  0, 0,  //
    0, 0, 0,  0,   0,   0,  0, 0,
});

constexpr Table BishopSquare = FromDiagram<int>({
    160, 160, 160, 160, 160, 160, 160, 160,  //
    160, 250, 250, 250, 250, 250, 250, 160,  //
    160, 250, 280, 280, 280, 280, 250, 160,  //
    160, 250, 280, 340, 340, 280, 250, 160,  //
    160, 250, 280, 340, 340, 280, 250, 160,  //
    60,  160, 160, 160, 160, 160, 160, 60,   //
    60,  250, 60,  60,  60,  60,  250, 60,   //
    60,  60,  60,  60,  60,  60,  60,  60,
});

constexpr Table RookSquare = FromDiagram<int>({
    200, 200, 200, 200, 200, 200, 200, 200,  //
    200, 200, 200, 200, 200, 200, 200, 200,  //
    130, 130, 130, 130, 130, 130, 130, 130,  //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   90,  130, 220, 220, 130, 90,  0,
});

constexpr Table QueenSquare = FromDiagram<int>({
    0, 0,  0,  0,  0,  0,  0,  0,  //
    0, 30, 30, 60, 60, 30, 30, 0,  //
    0, 30, 60, 60, 60, 60, 30, 0,  //
    0, 30, 60, 90, 90, 60, 30, 0,  //
    0, 30, 60, 90, 90, 60, 30, 0,  //
    0, 30, 60, 60, 60, 60, 30, 0,  //
    0, 30, 30, 30, 30, 30, 30, 0,  //
    0, 0,  0,  0,  0,  0,  0,  0,
});

// Added by OpeningTerms on top of QueenSquare: a queen on the a, b, g or h file loses 200, so an
// early raid on b7 costs more than its square earns.
constexpr Table QueenOpening = FromDiagram<int>({
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 30, 30, 30, 0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,
});

// Penalties rather than rewards: b1 and g1 cost nothing while e1 costs 300, and KingPlacementOf
// fades them out with the midgame weight.
constexpr Table KingMidgame = FromDiagram<int>({
    -800, -800, -800, -800, -800, -800, -800, 0,     //
    -700, -700, -700, -700, -700, -700, -700, -800,  //
    -600, -600, -600, -600, -600, -600, -600, -700,  //
    -500, -500, -500, -500, -500, -500, -500, -600,  //
    -400, -400, -400, -400, -400, -400, -400, -500,  //
    -300, -300, -300, -300, -300, -300, -300, -400,  //
    -100, -200, -300, -300, -200, -100, -100, -300,  //
    -100, 0,    -200, -300, -300, -200, 0,    -200,
});

constexpr Table KingEndgameCentre = FromDiagram<int>({
    -300, -300, -300, -300, -300, -300, -300, -300,  //
    -300, -100, -100, -100, -100, -100, -100, -300,  //
    -300, -100, 200,  300,  300,  200,  -100, -300,  //
    -300, -100, 200,  300,  300,  200,  -100, -300,  //
    -300, -100, 100,  200,  200,  100,  -100, -300,  //
    -300, -100, 0,    100,  100,  0,    -100, -300,  //
    -300, -200, -100, -100, -100, -100, -200, -300,  //
    -300, -300, -300, -300, -300, -300, -300, -300,
});

// Chosen when all pawns stand on files a to d; the peak of 300 lies on b and c of the fifth and
// sixth ranks.
constexpr Table KingEndgameQueenside = FromDiagram<int>({
    -300, -300, -300, -300, -300, -400, -300, -600,  //
    -100, -100, -100, -100, -100, -200, -300, -600,  //
    200,  300,  300,  200,  -100, -200, -300, -600,  //
    200,  300,  300,  200,  -100, -200, -300, -600,  //
    100,  200,  200,  100,  -100, -200, -300, -600,  //
    0,    100,  100,  0,    -100, -200, -300, -600,  //
    -100, -100, -100, -100, -100, -200, -300, -600,  //
    -300, -300, -300, -300, -300, -400, -500, -600,
});

constexpr Table KingEndgameKingside = FromDiagram<int>({
    -600, -500, -400, -300, -300, -300, -300, -300,  //
    -600, -300, -200, -100, -100, -100, -100, -100,  //
    -600, -300, -200, -100, 200,  300,  300,  200,   //
    -600, -300, -200, -100, 200,  300,  300,  200,   //
    -600, -300, -200, -100, 100,  200,  200,  100,   //
    -600, -300, -200, -100, 0,    100,  100,  0,     //
    -600, -300, -200, -100, -100, -100, -100, -100,  //
    -600, -500, -400, -300, -300, -300, -300, -300,
});

// Indexed by the number of the side's own pawns.
constexpr int BishopPair[9] = {200, 200, 200, 200, 200, 200, 200, 150, 100};

// Squares named from White's side.
constexpr int B2 = 9, C2 = 10, D2 = 11, E2 = 12, G2 = 14, C3 = 18, D3 = 19, E3 = 20, B6 = 41, G6 = 46,
              A7 = 48, H7 = 55;

// Closeness to the enemy king, weighted: ((4 - distance) * weight * factor) >> 4,
// by weight (0 to 16) and distance, so that a piece costs one lookup.
struct TropismTable {
    // Seventeen rows because weight 16 is itself a valid index.
    int v[17][8];
    constexpr explicit TropismTable(int factor) : v() {
        // The shift rounds toward minus infinity, so small weights are not symmetric: with factor
        // 7 and weight 1, distance 1 gives 21 >> 4 = 1 but distance 7 gives -21 >> 4 = -2.
        for (int weight = 0; weight <= 16; weight++)
            for (int distance = 0; distance < 8; distance++)
                v[weight][distance] = ((4 - distance) * weight * factor) >> 4;
    }
};
// At weight 16 the factor is the value of one step: a queen at distance 1 earns 3 * 8 = 24, at
// distance 4 nothing, and at distance 7 it loses 24.
constexpr TropismTable MinorTropism(7), RookTropism(5), QueenTropism(8);

// The tropism of a piece on sq, for one weight and enemy king.
struct Tropism {
    // Points into the table it was built from, so that table must outlive this object; the
    // constexpr tables above do.
    const int* byDistance;
    int enemyKing;
    // The weight picks a row unchecked and must lie in 0 to 16.
    Tropism(const TropismTable& table, int weight, int enemyKing) : byDistance(table.v[weight]), enemyKing(enemyKing) {}
    int operator()(int sq) const { return byDistance[Distance(enemyKing, sq)]; }
};

// Captures count as moves, squares held by own pieces do not; whether a target square is guarded
// makes no difference.
int Mobility(const Position* p, int sq, int side) { return CountBits(p->AttacksFrom[sq] & ~p->Pieces[side][0]); }

// Weakness of Side's king cover, as the pawn summary and the bishops show it.
template <int Side>
int ShelterWeakness(const Position* p, const PawnInfo* info) {
    constexpr int Enemy = Side ^ 1;
    const BitBoard own = p->Pieces[Side][Bishop], enemy = p->Pieces[Enemy][Bishop];
    int w;
    // A king on the e-file is judged by the king-side pawns, one on the d-file by the queen-side
    // pawns.
    if (FileOf(p->KingSq[Side]) >= 4) {
        // With White pawns on f2, g3, h2 and Black's on f7, g7, h7 this starts at 1, for the
        // advanced g-pawn. The fianchetto pattern always brings that point, so taking 1 off for
        // the bishop cannot make the weakness negative.
        w = info->shelter[Side];
        if (info->pawnFlags & (Side == White ? WhiteF2G3H2 : BlackF7G6H7)) {
            const BitBoard colour = Relative<Side>(LightSquares);  // the colour of the fianchetto square
            if (own & SetMask[Relative<Side>(G2)])
                w -= 1;
            else if (!(own & colour) && (enemy & colour))
                w += 2;
        }
    } else {
        w = info->shelter[2 + Side];
        if (info->pawnFlags & (Side == White ? WhiteA2B3C2 : BlackA7B6C7)) {
            // b2 is dark; mirrored for Black the mask becomes the light squares, the colour of b7.
            const BitBoard colour = Relative<Side>(DarkSquares);
            if (own & SetMask[Relative<Side>(B2)])
                w -= 1;
            else if (!(own & colour) && (enemy & colour))
                w += 2;
        }
    }
    // An enemy queen doubles the weakness: a value of 1 raised to 3 by a missing fianchetto bishop
    // becomes 6.
    return p->Pieces[Enemy][Queen] ? 2 * w : w;
}

// A bishop of Side on a7 (h7) shut in by an enemy pawn on b6 (g6) that
// another enemy pawn defends.
template <int Side>
int TrappedBishopsOf(const Position* p) {
    const BitBoard enemyPawns = p->Pieces[Side ^ 1][Pawn];
    auto trapped = [&](int bishop, int pawn) {
        int pawnSq = Relative<Side>(pawn);
        // With the bishop itself on a7, the pawn that defends b6 can only stand on c7; likewise f7
        // for g6.
        return (p->Pieces[Side][Bishop] & SetMask[Relative<Side>(bishop)]) && (enemyPawns & SetMask[pawnSq]) &&
               (p->AttacksTo[pawnSq] & enemyPawns);
    };
    return (trapped(A7, B6) ? -1500 : 0) + (trapped(H7, G6) ? -1500 : 0);
}

template <int Side>
int OpeningTermsOf(const Position* p) {
    const BitBoard pawns = p->Pieces[Side][Pawn];
    int s = 0;
    // Any piece of either colour on e3 counts, since it keeps the e-pawn at home.
    if ((pawns & SetMask[Relative<Side>(E2)]) && p->Board[Relative<Side>(E3)]) s -= 100;
    if ((pawns & SetMask[Relative<Side>(D2)]) && p->Board[Relative<Side>(D3)]) s -= 100;
    if (p->Pieces[Side][King] & Relative<Side>(MaskD1E1)) s -= 100;
    for (BitBoard b = p->Pieces[Side][Queen]; b; b &= b - 1) {
        // The loop drops the lowest set bit, so it relies on AnySquare returning that same bit;
        // the piece loops below do too.
        int sq = AnySquare(b);
        s += QueenOpening[Relative<Side>(sq)];
    }
    return s;
}

template <int Side>
int KingPlacementOf(const Position* p, const Table& endgame, int enemyIndex) {
    int sq = Relative<Side>(p->KingSq[Side]);
    // With both weights at 8 and the centre table, a king on g1 gets (-300 * 8 + 0 * 8) >> 4 =
    // -150, and one on e4 (200 * 8 - 400 * 8) >> 4 = -100.
    return (endgame[sq] * EndgameWeight[enemyIndex] + KingMidgame[sq] * MidgameWeight[enemyIndex]) >> 4;
}

// The king on f1/g1 with a rook on g1, h1 or h2, or on b1/c1 with a rook on
// a1, b1 or a2, shuts the rook in.
template <int Side>
int KingBlocksRookOf(const Position* p) {
    const BitBoard king = p->Pieces[Side][King], rooks = p->Pieces[Side][Rook];
    // A normally castled king on g1 with its rook on f1 matches neither pattern.
    bool blocked = ((king & Relative<Side>(MaskF1G1)) && (rooks & Relative<Side>(MaskG1H1H2))) ||
                   ((king & Relative<Side>(MaskB1C1)) && (rooks & Relative<Side>(MaskA1B1A2)));
    return blocked ? -300 : 0;
}

template <int Side>
int KnightsOf(const Position* p, int weight, int pawnFlags) {
    const Tropism tropism(MinorTropism, weight, p->KingSq[Side ^ 1]);
    const BitBoard enemyPawns = p->Pieces[Side ^ 1][Pawn];
    int s = 0;
    for (BitBoard b = p->Pieces[Side][Knight]; b; b &= b - 1) {
        int sq = AnySquare(b), rel = Relative<Side>(sq);
        s += KnightSquare[rel];
        // A knight on e5 with no enemy pawn on d6, d7, f6 or f7 gets 250 + 100 before tropism.
        if (!(AdjacentAhead<Side>(sq) & enemyPawns)) s += KnightOutpost[rel];
        s += tropism(sq);
        // A knight on c3 in front of its c-pawn in the d4/d5 structure.
        if (rel == C3 && (pawnFlags & WhiteD4BlackD5) && (p->Pieces[Side][Pawn] & SetMask[Relative<Side>(C2)]))
            s -= 100;
    }
    return s;
}

template <int Side>
int BishopsOf(const Position* p, int weight) {
    const Tropism tropism(MinorTropism, weight, p->KingSq[Side ^ 1]);
    const BitBoard bishops = p->Pieces[Side][Bishop];
    int s = 0;
    // Both colours are required, so two bishops on the same colour earn nothing. The bonus shrinks
    // from 200 to 150 with seven own pawns and to 100 with eight.
    if ((bishops & LightSquares) && (bishops & DarkSquares)) s += BishopPair[CountBits(p->Pieces[Side][Pawn])];
    for (BitBoard b = bishops; b; b &= b - 1) {
        int sq = AnySquare(b);
        s += (BishopSquare[Relative<Side>(sq)] * weight) >> 4;
        // Breaks even at seven squares: a bishop with none loses 175, one with thirteen gains 150.
        s += 25 * Mobility(p, sq, Side) - 175;
        s += tropism(sq);
    }
    return s;
}

template <int Side>
int RooksOf(const Position* p, int weight) {
    const int enemyKing = p->KingSq[Side ^ 1];
    const Tropism tropism(RookTropism, weight, enemyKing);
    const BitBoard rooks = p->Pieces[Side][Rook];
    int s = 0;
    for (BitBoard b = rooks; b; b &= b - 1) {
        int sq = AnySquare(b);
        s += (RookSquare[Relative<Side>(sq)] * weight) >> 4;
        s += 10 * Mobility(p, sq, Side) - 70;
        const BitBoard file = FileMask[FileOf(sq)];
        // An open file earns 100, one with only enemy pawns 25, and one with an own pawn nothing.
        if (!(p->Pieces[Side][Pawn] & file)) s += (p->Pieces[Side ^ 1][Pawn] & file) ? 25 : 100;
        s += tropism(sq);
        // A pair doubled on a file earns this once, through its rear rook.
        if (FileAhead<Side>(sq) & p->AttacksFrom[sq] & rooks) s += 60;
        // Ranks count from 0, so this is a rook on the seventh while the enemy king stands on its
        // back rank.
        if (RelativeRank<Side>(sq) == 6 && RelativeRank<Side>(enemyKing) == 7) s += 300;
    }
    return s;
}

template <int Side>
int QueensOf(const Position* p, int weight) {
    const Tropism tropism(QueenTropism, weight, p->KingSq[Side ^ 1]);
    int s = 0;
    for (BitBoard b = p->Pieces[Side][Queen]; b; b &= b - 1) {
        int sq = AnySquare(b);
        s += QueenSquare[Relative<Side>(sq)] + tropism(sq);
    }
    return s;
}

}  // namespace

// Weakness is bad for its owner, so Black's is the positive part here. With both weights at 16, a
// Black weakness of 6 and a White one of 1 give 4 * (96 - 16) = 320.
int KingShelter(const Position* p, int mB, int mW, const PawnInfo* info) {
    return 4 * (MidgameWeight[mW] * ShelterWeakness<Black>(p, info) -
                MidgameWeight[mB] * ShelterWeakness<White>(p, info));
}

int TrappedBishops(const Position* p) { return TrappedBishopsOf<White>(p) - TrappedBishopsOf<Black>(p); }

// No material weight enters, so these terms count in full whenever the function is called.
int OpeningTerms(const Position* p) { return OpeningTermsOf<White>(p) - OpeningTermsOf<Black>(p); }

int KingPlacement(const Position* p, int mB, int mW, const PawnInfo* info) {
    // Pawns on one wing only draw both kings toward that wing.
    const int wings = info->pawnFlags & (PawnsOnFilesEtoH | PawnsOnFilesAtoD);
    // Pawns of both colours decide, so both kings share one table; a board without pawns takes the
    // centre table, as does one with pawns on both wings.
    const Table& endgame = wings == PawnsOnFilesEtoH   ? KingEndgameKingside
                           : wings == PawnsOnFilesAtoD ? KingEndgameQueenside
                                                       : KingEndgameCentre;
    return KingPlacementOf<White>(p, endgame, mB) - KingPlacementOf<Black>(p, endgame, mW);
}

int KingBlocksRook(const Position* p) { return KingBlocksRookOf<White>(p) - KingBlocksRookOf<Black>(p); }

int KnightTerms(const Position* p, int mB, int mW, const PawnInfo* info) {
    return KnightsOf<White>(p, MidgameWeight[mB], info->pawnFlags) -
           KnightsOf<Black>(p, MidgameWeight[mW], info->pawnFlags);
}

int BishopTerms(const Position* p, int mB, int mW) {
    return BishopsOf<White>(p, MidgameWeight[mB]) - BishopsOf<Black>(p, MidgameWeight[mW]);
}

int RookTerms(const Position* p, int mB, int mW) {
    return RooksOf<White>(p, MidgameWeight[mB]) - RooksOf<Black>(p, MidgameWeight[mW]);
}

int QueenTerms(const Position* p, int mB, int mW) {
    return QueensOf<White>(p, MidgameWeight[mB]) - QueensOf<Black>(p, MidgameWeight[mW]);
}
