/*
 * Scores positions with very little material as exact draws, or bounds them for one side.
 * InitRecognizers spreads Pairings over RecognizerTable and RecognizerMask; until it has run,
 * Recognize finds empty slots and recognizes nothing. Recognize picks a function from the two
 * piece signatures, and that function looks at the actual squares and may still decline. Scores
 * are seen from the side to move, so helpers turn a claim about one side into a lower or upper
 * bound according to whose turn it is.
 */
#include "eval/recognizers.h"

#include <array>

#include "eval/relative.h"

Recognizer RecognizerTable[64];
uint32_t RecognizerMask[32];

namespace {

// Signature bits.
constexpr int SigP = 1 << (Pawn - 1);
constexpr int SigN = 1 << (Knight - 1);
constexpr int SigB = 1 << (Bishop - 1);

// Bonus for the weak king near a corner of the bishop's colour (a1 and h8
// are dark).
constexpr std::array<int, 64> KbnCorner = FromDiagram<int>({
    300, 325, 350, 375, 400, 425, 450, 500,  //
    325, 300, 300, 300, 300, 300, 300, 450,  //
    350, 300, 100, 100, 100, 100, 300, 425,  //
    375, 300, 100, 0,   0,   100, 300, 400,  //
    400, 300, 100, 0,   0,   100, 300, 375,  //
    425, 300, 100, 100, 100, 100, 300, 350,  //
    450, 300, 300, 300, 300, 300, 300, 325,  //
    500, 450, 425, 400, 375, 350, 325, 300,
});

struct Pairing {
    int white, black;
    Recognizer recognizer;
};

constexpr Pairing Pairings[] = {
    {0, 0, RecognizeKK},
    {0, SigN, RecognizeKNK},
    {0, SigB, RecognizeKBBK},
    {0, SigB | SigP, RecognizeWrongBishop},
    {0, SigN | SigB, RecognizeKBNK},
    {SigP, SigN, RecognizeKNKP},
    {SigP, SigB, RecognizeWrongBishop},
    {SigP, SigB | SigP, RecognizeWrongBishop},
    {SigN, 0, RecognizeKNK},
    {SigN, SigP, RecognizeKNKP},
    {SigN, SigN, RecognizeKNK},
    {SigN, SigB, RecognizeKBNK},
    {SigB, 0, RecognizeKBBK},
    {SigB, SigP, RecognizeWrongBishop},
    {SigB, SigN, RecognizeKBNK},
    {SigB | SigP, 0, RecognizeWrongBishop},
    {SigB | SigP, SigP, RecognizeWrongBishop},
    {SigN | SigB, 0, RecognizeKBNK},
};

// The signatures are ORed, so both orders of a pairing share a slot; 32 separates material on both
// sides from a bare king. The OR also merges unlisted material: bishop and pawn on each side lands
// in the slot of bishop against pawn, and only RecognizerMask rejects it.
constexpr int TableIndex(int white, int black) { return (white && black ? 32 : 0) + (white | black); }

bool OnEdge(int sq) { return EdgeSquares & SetMask[sq]; }

int KingDistance(const Position* p) { return Distance(p->KingSq[White], p->KingSq[Black]); }

int Result(int* score, int value, int code) {
    *score = value;
    return code;
}

// A bound for the strong side: at least v with it to move, else at most -v.
int StrongSideBound(const Position* p, int strong, int v, int* score) {
    return p->ToMove == strong ? Result(score, v, RecognizedLower) : Result(score, -v, RecognizedUpper);
}

// Side (bishops and pawns) cannot get more than a draw: all its pawns on a
// rook file whose promotion square its bishops do not cover, and the
// enemy king in that corner.
template <int Side>
bool WrongBishopDraw(const Position* p) {
    // For Black the masks are mirrored: its a-pawn promotes on a1, a dark square, and the byte
    // swap turns LightSquares into the dark squares. Callers pass a side that has pawns; without
    // any, the file tests would hold trivially.
    const BitBoard pawns = p->Pieces[Side][Pawn], bishops = p->Pieces[Side][Bishop];
    const BitBoard king = SetMask[p->KingSq[Side ^ 1]];
    if (!(pawns & NotFileA) && !(bishops & Relative<Side>(LightSquares)) && (king & Relative<Side>(CornerA8)))
        return true;
    return !(pawns & NotFileH) && !(bishops & Relative<Side>(DarkSquares)) && (king & Relative<Side>(CornerH8));
}

bool WrongBishopDraw(const Position* p, int side) {
    return side == White ? WrongBishopDraw<White>(p) : WrongBishopDraw<Black>(p);
}

// Side cannot win: at most 0 with it to move, at least 0 for the other side.
int AtMostDrawFor(const Position* p, int side, int* score) {
    return Result(score, 0, p->ToMove == side ? RecognizedUpper : RecognizedLower);
}

}  // namespace

int RecognizeKK(const Position*, int* score) { return Result(score, 0, RecognizedExact); }

int RecognizeKNK(const Position* p, int* score) {
    // Knight against knight is routed here too and declines at once.
    if (p->PieceTypes[White] && p->PieceTypes[Black]) return NotRecognized;
    const int strong = p->PieceTypes[White] ? White : Black;
    if (CountBits(p->Pieces[strong][Knight]) >= 3) return NotRecognized;
    return Result(score, 0, RecognizedExact);
}

int RecognizeKBBK(const Position* p, int* score) {
    const int strong = p->PieceTypes[White] ? White : Black, weak = strong ^ 1;
    const BitBoard bishops = p->Pieces[strong][Bishop];
    if (CountBits(bishops) < 2 || !(bishops & LightSquares) || !(bishops & DarkSquares))
        return Result(score, 0, RecognizedExact);
    const int wk = p->KingSq[weak];
    // A bishop beside the weak king might be captured, and the winning bound below would then be
    // wrong.
    if (p->AttacksFrom[wk] & p->Pieces[strong][0]) return NotRecognized;
    // Stalemate chances.
    if (p->ToMove == weak && OnEdge(wk) && KingDistance(p) == 2) return NotRecognized;
    // The score grows as the kings close in and the weak king nears a corner. With the kings 2
    // apart, a king in the corner gives 2000 - 250 = 1750 above material, one on d4 gives 2000 -
    // 125 * (2 + 6) = 1000.
    const int v = p->Material[strong] + 2000 - 125 * (KingDistance(p) + 2 * CornerDistance(wk));
    return StrongSideBound(p, strong, v, score);
}

int RecognizeKBNK(const Position* p, int* score) {
    if (p->PieceTypes[White] && p->PieceTypes[Black]) {  // knight against bishop
        if (CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) > 4) return NotRecognized;
        // A king on the edge can still be mated with the help of its own piece, so the draw is
        // claimed only away from it.
        if (OnEdge(p->KingSq[White]) || OnEdge(p->KingSq[Black])) return NotRecognized;
        return Result(score, 0, RecognizedExact);
    }
    const int strong = p->PieceTypes[White] ? White : Black, weak = strong ^ 1;
    const int wk = p->KingSq[weak];
    if (const BitBoard attacked = p->AttacksFrom[wk] & p->Pieces[strong][0]) {
        // With the strong side to move, a single attacked piece can still be rescued or defended;
        // two at once, or the weak side to move, leaves the win in doubt.
        if (p->ToMove == weak || CountBits(attacked) > 1) return NotRecognized;
    }
    if (p->ToMove == weak && OnEdge(wk) && KingDistance(p) == 2) return NotRecognized;
    // Drive the king toward a corner of the bishop's colour.
    const BitBoard bishops = p->Pieces[strong][Bishop];
    int corner = 0;
    if (bishops & DarkSquares) corner = KbnCorner[wk];
    // KbnCorner is written for a dark bishop; flipping the file serves a light one, so a king on
    // a8 reads the h8 entry, 500.
    if (bishops & LightSquares) corner = KbnCorner[wk ^ 7];
    const int v = p->Material[strong] + 3000 - 125 * KingDistance(p) + corner;
    return StrongSideBound(p, strong, v, score);
}

int RecognizeWrongBishop(const Position* p, int* score) {
    if (!p->PieceTypes[Black])
        return WrongBishopDraw<White>(p) ? Result(score, 0, RecognizedExact) : NotRecognized;
    if (!p->PieceTypes[White])
        return WrongBishopDraw<Black>(p) ? Result(score, 0, RecognizedExact) : NotRecognized;
    const int bishopSide = (p->PieceTypes[Black] & SigB) ? Black : White;
    // The other side has pawns and may win, so a draw here is only a limit for the bishop's side,
    // not the exact score given against a bare king.
    if (p->PieceTypes[bishopSide] & SigP)
        return WrongBishopDraw(p, bishopSide) ? AtMostDrawFor(p, bishopSide, score) : NotRecognized;
    // A lone bishop against pawns cannot win.
    if (CountBits(p->Pieces[bishopSide][Bishop]) > 1) return NotRecognized;
    if (OnEdge(p->KingSq[bishopSide ^ 1])) return NotRecognized;
    return AtMostDrawFor(p, bishopSide, score);
}

int RecognizeKNKP(const Position* p, int* score) {
    const int knightSide = (p->PieceTypes[Black] & SigN) ? Black : White;
    if (CountBits(p->Pieces[knightSide][Knight]) > 1) return NotRecognized;
    // On the edge, a king hemmed in by its own pawn can be mated even by a lone knight.
    if (OnEdge(p->KingSq[knightSide ^ 1])) return NotRecognized;
    return AtMostDrawFor(p, knightSide, score);
}

void InitRecognizers() {
    for (const Pairing& pairing : Pairings) {
        // Rows that share a slot name the same recognizer, so their order does not matter.
        RecognizerTable[TableIndex(pairing.white, pairing.black)] = pairing.recognizer;
        RecognizerMask[pairing.white] |= uint32_t(1) << pairing.black;
    }
}

int Recognize(const Position* p, int* score) {
    const int white = p->PieceTypes[White], black = p->PieceTypes[Black];
    const Recognizer recognizer = RecognizerTable[TableIndex(white, black)];
    if (!recognizer || !((RecognizerMask[white] >> black) & 1)) return NotRecognized;
    return recognizer(p, score);
}
