#include "board/makemove.h"

#include "board/attacks.h"
#include "board/keys.h"

namespace {

// All ones for the slider types, so that placing a piece sets its slider
// bit without a branch.
constexpr BitBoard SliderBits[8] = {0, 0, 0, ~BitBoard(0), ~BitBoard(0), ~BitBoard(0), 0, 0};

inline void AddPiece(Position* p, int side, int type, int sq) {
    p->Pieces[side][0] |= SetMask[sq];
    p->Pieces[side][type] |= SetMask[sq];
    p->Sliders |= SetMask[sq] & SliderBits[type];
}

// The square's slider bit goes whatever the piece: it is clear for others.
inline void RemovePiece(Position* p, int side, int type, int sq) {
    p->Pieces[side][0] &= ClearMask[sq];
    p->Pieces[side][type] &= ClearMask[sq];
    p->Sliders &= ClearMask[sq];
}

// The board code of a piece of side and type, from a table (rows of eight,
// found by a shift): no negation and select where moves are made and taken
// back.
constexpr signed char PieceCodes[2][8] = {{0, 1, 2, 3, 4, 5, 6, 0}, {0, -1, -2, -3, -4, -5, -6, 0}};

inline signed char Code(int side, int type) { return PieceCodes[side][type]; }

// Per piece type: its share of NonPawnMaterial (none for a pawn) and its
// bit of PieceTypes (none for the king), so that captures and their
// take-backs need no test of the victim's type.
constexpr struct TypeShareTable {
    int nonPawnValue[8];
    int typeBit[8];
    constexpr TypeShareTable() : nonPawnValue(), typeBit() {
        for (int t = Knight; t <= Queen; t++) nonPawnValue[t] = PieceValue[t];
        for (int t = Pawn; t < King; t++) typeBit[t] = 1 << (t - 1);
    }
} TypeShares{};

// Moves king and rook of side from their squares to theirs: one of them may
// stay, or each may go to the other's square. Both leave the board before
// either is put back, and each new square cuts the rays through it before
// the next is put, so that the rays of every other slider end right.
void MoveCastlingPieces(Position* p, int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
    RemoveAttacks(p, kingFrom, King, side);
    RemoveAttacks(p, rookFrom, Rook, side);
    p->Board[kingFrom] = 0;
    p->Board[rookFrom] = 0;
    RemovePiece(p, side, King, kingFrom);
    RemovePiece(p, side, Rook, rookFrom);
    ExtendRays(p, kingFrom);
    ExtendRays(p, rookFrom);
    p->Board[kingTo] = Code(side, King);
    AddPiece(p, side, King, kingTo);
    CutRays(p, kingTo);
    p->Board[rookTo] = Code(side, Rook);
    AddPiece(p, side, Rook, rookTo);
    CutRays(p, rookTo);
    AddAttacks(p, kingTo, King, side);
    AddAttacks(p, rookTo, Rook, side);
    p->KingSq[side] = kingTo;
}

// The rook's squares of a castling move of side: from its right's square
// to the square beside the king's target, on the side of the board's middle.
inline void CastleRookSquares(const Position* p, int side, int move, int& rookFrom, int& rookTo) {
    bool shortWing = move & MoveCastleShort;
    rookFrom = p->Castling.RookSquare[side][shortWing ? ShortWing : LongWing];
    rookTo = MoveTo(move) + (shortWing ? -1 : 1);
}

// The rare moves are out of line, so that the plain moves and captures keep
// their values in registers.

// King and rook of the side to move castle.
[[gnu::noinline]] void MakeCastling(Position* p, int move) {
    const int from = MoveFrom(move), to = MoveTo(move), s = p->ToMove;
    int rookFrom, rookTo;
    CastleRookSquares(p, s, move, rookFrom, rookTo);
    MoveCastlingPieces(p, s, from, to, rookFrom, rookTo);
    p->HashKey ^= PieceKey[s][King][from] ^ PieceKey[s][King][to] ^ PieceKey[s][Rook][rookFrom] ^
                  PieceKey[s][Rook][rookTo];
    p->Castle &= ~(CastleMask[s][0] | CastleMask[s][1]);
}

// Takes back the castling of the side to move.
[[gnu::noinline]] void UnmakeCastling(Position* p, int move) {
    const int from = MoveFrom(move), to = MoveTo(move), s = p->ToMove;
    int rookFrom, rookTo;
    CastleRookSquares(p, s, move, rookFrom, rookTo);
    MoveCastlingPieces(p, s, to, from, rookTo, rookFrom);
}

// The pawn taken en passant by the pawn of the side to move that has just
// left for 'to' (not yet placed there) goes from the board.
[[gnu::noinline]] void TakeEnPassant(Position* p, int to) {
    const int o = p->ToMove ^ 1, x = EnPassantSquare[to];
    RemoveAttacks(p, x, Pawn, o);
    p->LogTop->Captured = o == White ? Pawn : -Pawn;
    RemovePiece(p, o, Pawn, x);
    p->Board[x] = 0;
    ExtendRays(p, x);
    p->Material[o] -= PieceValue[Pawn];
    if (!p->Pieces[o][Pawn]) p->PieceTypes[o] &= ~1;
    p->HashKey ^= PieceKey[o][Pawn][x];
    p->PawnKey ^= PieceKey[o][Pawn][x];
    CutRays(p, to);
}

// Puts back the pawn taken en passant on 'to' and empties 'to'.
[[gnu::noinline]] void UntakeEnPassant(Position* p, int to) {
    const int o = p->ToMove ^ 1, x = EnPassantSquare[to];
    CutRays(p, x);
    p->Board[x] = Code(o, Pawn);
    AddAttacks(p, x, Pawn, o);
    AddPiece(p, o, Pawn, x);
    p->Board[to] = 0;
    ExtendRays(p, to);
    p->Material[o] += PieceValue[Pawn];
    p->PieceTypes[o] |= 1;
}

}  // namespace

void MakeMove(Position* p, int move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    const int s = p->ToMove, o = s ^ 1;
    int type = TypeOf(p->Board[from]);
    GameLogEntry* e = p->LogTop;

    e->EnPassant = p->EnPassant;
    e->Castle = p->Castle;
    e->HashKey = p->HashKey;
    e->PawnKey = p->PawnKey;
    e->MoverAttacks = p->AttacksFrom[from];
    e->VictimAttacks = p->AttacksFrom[to];

    if (move & MoveCastleAny) {
        MakeCastling(p, move);
    } else {
        RemoveAttacks(p, from, type, s);
        if (type == King) p->KingSq[s] = to;
        p->Board[from] = 0;
        RemovePiece(p, s, type, from);
        // A victim's attacks are replaced whole below: its rays need no extending.
        ExtendRays(p, from, move & MoveCapture ? SetMask[to] : 0);
        p->HashKey ^= PieceKey[s][type][from];
        if (type == Pawn) p->PawnKey ^= PieceKey[s][Pawn][from];
        if (type == King) p->Castle &= ~(CastleMask[s][0] | CastleMask[s][1]);
        // While a right stands its rook is on its square, so neither the
        // piece nor the side of the move needs a test: for any other move
        // from or to that square the right is gone already.
        p->Castle &= p->Castling.Keeps[from] & p->Castling.Keeps[to];

        if (move & MoveCapture) {
            int victim = TypeOf(p->Board[to]);
            e->Captured = p->Board[to];
            RemovePiece(p, o, victim, to);
            p->Material[o] -= PieceValue[victim];
            p->NonPawnMaterial[o] -= TypeShares.nonPawnValue[victim];
            if (!p->Pieces[o][victim]) p->PieceTypes[o] &= ~TypeShares.typeBit[victim];
            p->HashKey ^= PieceKey[o][victim][to];
            if (victim == Pawn) p->PawnKey ^= PieceKey[o][Pawn][to];
        } else if (move & MoveEnPassant) {
            TakeEnPassant(p, to);
        } else {
            CutRays(p, to);
        }

        if (move & MovePromoAny) {
            int promoted = PromoType(move);
            p->Material[s] += PieceValue[promoted] - PieceValue[Pawn];
            p->NonPawnMaterial[s] += PieceValue[promoted];
            if (!p->Pieces[s][Pawn]) p->PieceTypes[s] &= ~1;
            p->PieceTypes[s] |= 1 << (promoted - 1);
            type = promoted;
        }

        p->Board[to] = Code(s, type);
        AddPiece(p, s, type, to);
        if (move & MoveCapture)
            ReplaceAttacks(p, to, AttacksOfPiece(p, to, type, s));
        else
            AddAttacks(p, to, type, s);
        p->HashKey ^= PieceKey[s][type][to];
        if (type == Pawn) p->PawnKey ^= PieceKey[s][Pawn][to];
    }

    if (p->Castle != e->Castle) p->HashKey ^= CastleKey[e->Castle] ^ CastleKey[p->Castle];
    p->EnPassant = 0;
    if (move & MoveDoublePush) {
        int x = EnPassantSquare[to];
        if (p->AttacksTo[x] & p->Pieces[o][Pawn]) p->EnPassant = x;
    }
    if (p->EnPassant != e->EnPassant) p->HashKey ^= EnPassantKey[e->EnPassant] ^ EnPassantKey[p->EnPassant];

    e->Move = move;
    GameLogEntry* next = ++p->LogTop;
    p->Ply++;
    bool irreversible = (move & (MoveCapture | MoveCastleAny | MovePromoAny | MoveEnPassant)) || type == Pawn;
    next->Reversible = irreversible ? 0 : e->Reversible + 1;
    p->ToMove = o;
    p->HashKey ^= SideKey;
}

void UnmakeMove(Position* p, int move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    p->ToMove ^= 1;
    const int s = p->ToMove, o = s ^ 1;
    GameLogEntry* e = --p->LogTop;
    p->Ply--;

    if (move & MoveCastleAny) {
        UnmakeCastling(p, move);
    } else {
        int type = TypeOf(p->Board[to]);
        if (!(move & MoveCapture)) RemoveAttacks(p, to, type, s);
        if (type == King) p->KingSq[s] = from;
        RemovePiece(p, s, type, to);

        if (move & MovePromoAny) {
            p->Material[s] += PieceValue[Pawn] - PieceValue[type];
            p->NonPawnMaterial[s] -= PieceValue[type];
            if (!p->Pieces[s][type]) p->PieceTypes[s] &= ~(1 << (type - 1));
            p->PieceTypes[s] |= 1;
            type = Pawn;
        }

        if (move & MoveCapture) {
            int victim = TypeOf(e->Captured);
            p->Board[to] = static_cast<signed char>(e->Captured);
            AddPiece(p, o, victim, to);
            ReplaceAttacks(p, to, e->VictimAttacks);
            p->Material[o] += PieceValue[victim];
            p->NonPawnMaterial[o] += TypeShares.nonPawnValue[victim];
            // A king can be taken only in a set-up position; it never has a type bit.
            p->PieceTypes[o] |= TypeShares.typeBit[victim];
        } else if (move & MoveEnPassant) {
            UntakeEnPassant(p, to);
        } else {
            p->Board[to] = 0;
            ExtendRays(p, to);
        }

        // The victim's attacks are already those from before the move.
        CutRays(p, from, move & MoveCapture ? SetMask[to] : 0);
        p->Board[from] = Code(s, type);
        AddPiece(p, s, type, from);
        SetAttacks(p, from, e->MoverAttacks);
    }

    p->EnPassant = e->EnPassant;
    p->Castle = e->Castle;
    p->HashKey = e->HashKey;
    p->PawnKey = e->PawnKey;
}

void MakeNullMove(Position* p) {
    GameLogEntry* e = p->LogTop;
    e->Move = MoveNull;
    e->EnPassant = p->EnPassant;
    e->Castle = p->Castle;
    e->HashKey = p->HashKey;
    GameLogEntry* next = ++p->LogTop;
    p->Ply++;
    next->Reversible = 0;
    p->EnPassant = 0;
    if (e->EnPassant) p->HashKey ^= EnPassantKey[e->EnPassant] ^ EnPassantKey[0];
    p->ToMove ^= 1;
    p->HashKey ^= SideKey;
}

void UnmakeNullMove(Position* p) {
    GameLogEntry* e = --p->LogTop;
    p->ToMove ^= 1;
    p->Ply--;
    p->EnPassant = e->EnPassant;
    p->HashKey = e->HashKey;
}
