/*
 * Finds captures from the target square through AttacksTo, piece moves from the origin through
 * AttacksFrom, and pawn pushes by stepping along the board. The generators write packed words to
 * the caller's array and return a count, leaving open whether the mover's king ends up attacked.
 * GenLegal settles that by making and unmaking each word on the position itself, which is why it
 * cannot take a const one. GivesCheck and GenChecks work from the board as it stands, without
 * making a move.
 */
#include "board/movegen.h"

#include "board/makemove.h"
#include "board/tables.h"

namespace {

// The order matters to ParseSAN, which returns its first match: a promotion written without a
// piece becomes a queen.
constexpr int PromoOrder[4] = {MovePromoQueen, MovePromoKnight, MovePromoRook, MovePromoBishop};

inline int AddPromotions(int* list, int n, int base) {
    for (int flag : PromoOrder) list[n++] = base | flag;
    return n;
}

inline BitBoard Occupied(const Position* p) { return p->Pieces[White][0] | p->Pieces[Black][0]; }

// Appends the words that pass the make/unmake king test; with no list,
// stops at the first (returns 1).
int KeepLegal(Position* p, const int* words, int count, int* list, int n) {
    // n is the running total across calls, not the count of this batch, so the result replaces the
    // caller's n instead of being added to it.
    for (int i = 0; i < count; i++) {
        int move = words[i];
        // This has to come before the move is made: CastleLegal reads the rights and the squares
        // between king and rook, and MakeMove changes both.
        if ((move & MoveCastleAny) && !CastleLegal(p, move)) continue;
        // Kept here because MakeMove flips ToMove, and the king to test is the mover's.
        int side = p->ToMove;
        MakeMove(p, move);
        bool legal = !InCheck(p, side);
        UnmakeMove(p, move);
        if (!legal) continue;
        if (!list) return 1;
        list[n++] = move;
    }
    return n;
}

}  // namespace

// Each own piece in AttacksTo[target] yields a capture. That an enemy stands on the target is a
// precondition, met by the generators here because they walk the enemy's pieces.
int GenCapturesTo(int* list, const Position* p, int target) {
    int n = 0;
    BitBoard attackers = p->AttacksTo[target] & p->Pieces[p->ToMove][0];
    for (SquareWalk walk(attackers); walk;) {
        int from = walk.Next();
        int base = MakeMoveWord(from, target, MoveCapture);
        if (TypeOf(p->Board[from]) == Pawn && PromoRank[target])
            n = AddPromotions(list, n, base);
        else
            list[n++] = base;
    }
    return n;
}

int GenEnPassant(const Position* p, int* list) {
    // Zero can mean "none" because a1 is no en-passant square. MakeMove sets the field only when
    // an enemy pawn attacks the square.
    if (!p->EnPassant) return 0;
    int n = 0;
    BitBoard pawns = p->AttacksTo[p->EnPassant] & p->Pieces[p->ToMove][Pawn];
    for (SquareWalk walk(pawns); walk;) {
        int from = walk.Next();
        list[n++] = MakeMoveWord(from, p->EnPassant, MoveEnPassant);
    }
    return n;
}

int GenQuietFrom(int* list, const Position* p, int from) {
    int n = 0;
    int side = p->ToMove;
    int type = TypeOf(p->Board[from]);
    if (type == Pawn) {
        int to = side == White ? from + 8 : from - 8;
        // A blocked first square rules out the double push as well, so nothing is left to try.
        if (p->Board[to]) return 0;
        if (PromoRank[to]) return AddPromotions(list, 0, MakeMoveWord(from, to));
        list[n++] = MakeMoveWord(from, to);
        // One bound per side is enough, as pawns do not stand on the outer ranks. A white pawn on
        // e2 (12) gets 20 and then 28.
        bool home = side == White ? from < 16 : from >= 48;
        int twoAhead = side == White ? to + 8 : to - 8;
        if (home && !p->Board[twoAhead]) list[n++] = MakeMoveWord(from, twoAhead, MoveDoublePush);
        return n;
    }
    BitBoard targets = p->AttacksFrom[from] & ~Occupied(p);
    for (SquareWalk walk(targets); walk;) {
        int to = walk.Next();
        list[n++] = MakeMoveWord(from, to);
    }
    if (type == King) {
        // The right alone puts the castling word in the list. Empty and unattacked squares are
        // checked by CastleLegal, which a user of the pseudo-legal list must call before making
        // the word.
        if (p->Castle & CastleMask[side][ShortWing]) list[n++] = p->Castling.Word[side][ShortWing];
        if (p->Castle & CastleMask[side][LongWing]) list[n++] = p->Castling.Word[side][LongWing];
    }
    return n;
}

int GenPseudoLegal(int* list, const Position* p) {
    int n = 0;
    for (SquareWalk b(p->Pieces[p->ToMove ^ 1][0]); b;) {
        int sq = b.Next();
        n += GenCapturesTo(list + n, p, sq);
    }
    for (SquareWalk b(p->Pieces[p->ToMove][0]); b;) {
        int sq = b.Next();
        n += GenQuietFrom(list + n, p, sq);
    }
    return n + GenEnPassant(p, list + n);
}

// Works one square at a time, so that a query with a null list can stop at the first legal move
// instead of generating everything. The words array is refilled for each square.
int GenLegal(Position* p, int* list) {
    int words[MaxMoves];
    int n = 0;
    for (SquareWalk b(p->Pieces[p->ToMove ^ 1][0]); b;) {
        int sq = b.Next();
        n = KeepLegal(p, words, GenCapturesTo(words, p, sq), list, n);
        if (!list && n) return 1;
    }
    for (SquareWalk b(p->Pieces[p->ToMove][0]); b;) {
        int sq = b.Next();
        n = KeepLegal(p, words, GenQuietFrom(words, p, sq), list, n);
        if (!list && n) return 1;
    }
    return KeepLegal(p, words, GenEnPassant(p, words), list, n);
}

bool CastleLegal(const Position* p, int move) {
    int s = p->ToMove;
    int wing = (move & MoveCastleShort) ? ShortWing : LongWing;
    // The whole word must equal the one stored for this side and wing, so its king squares need no
    // test of their own.
    if (!(move & MoveCastleAny) || !(p->Castle & CastleMask[s][wing]) || move != p->Castling.Word[s][wing])
        return false;
    if (InCheck(p, s) || (Occupied(p) & p->Castling.MustBeEmpty[s][wing])) return false;
    BitBoard enemy = p->Pieces[s ^ 1][0];
    // The step clears the lowest set bit (binary 0110 becomes 0100), so AnySquare has to name that
    // same bit or a square would go untested.
    for (BitBoard safe = p->Castling.MustBeSafe[s][wing]; safe; safe &= safe - 1)
        if (p->AttacksTo[AnySquare(safe)] & enemy) return false;
    return true;
}

bool MoveIsValid(const Position* p, int move) {
    if (move == 0 || move == MoveNull) return false;
    int s = p->ToMove;
    int from = MoveFrom(move), to = MoveTo(move);
    // Comes first because the tests below take the type from this square and assume that the piece
    // belongs to the side to move.
    if (!(p->Pieces[s][0] & SetMask[from])) return false;
    int type = TypeOf(p->Board[from]);
    if ((move & MovePromoAny) && type != Pawn) return false;
    // A pawn reaching its last rank must promote, also when it captures: a
    // non-pawn's capture word may name the same squares.
    if (type == Pawn && !PromoRank[to] != !(move & MovePromoAny)) return false;
    // Each special flag returns from its own branch, so the code after the castling test sees only
    // plain moves and double pushes, both of which need an empty target.
    if (move & MoveCapture) return (p->Pieces[s ^ 1][0] & SetMask[to]) && (p->AttacksFrom[from] & SetMask[to]);
    if (move & MoveEnPassant)
        return p->EnPassant && type == Pawn && to == p->EnPassant && (p->AttacksFrom[from] & SetMask[to]);
    if (move & MoveCastleAny) return CastleLegal(p, move);
    if (p->Board[to]) return false;
    if (type != Pawn) return (p->AttacksFrom[from] & SetMask[to]) && !(move & MoveDoublePush);
    int step = s == White ? 8 : -8;
    if (move & MoveDoublePush) {
        if (from + 2 * step != to || p->Board[from + step]) return false;
    } else if (from + step != to) {
        return false;
    }
    return true;
}

bool GivesCheck(const Position* p, int move) {
    int s = p->ToMove;
    int k = p->KingSq[s ^ 1];
    int from = MoveFrom(move), to = MoveTo(move);
    // A promoting pawn is tested as the piece it becomes, since that piece will attack from the
    // target square.
    int type = (move & MovePromoAny) ? PromoType(move) : TypeOf(p->Board[from]);
    BitBoard occupied = Occupied(p);

    if (!(move & MoveCastleAny)) {
        switch (type) {
            case Pawn:
                if (s == White) {
                    // The file tests stop wrapping round the board edge: from h4 (31), 31 + 9 is
                    // 40, which is a6 and not a neighbour.
                    if ((k == to + 9 && FileOf(to) != 7) || (k == to + 7 && FileOf(to) != 0)) return true;
                } else {
                    if ((k == to - 9 && FileOf(to) != 0) || (k == to - 7 && FileOf(to) != 7)) return true;
                }
                break;
            case Knight:
                if (KnightAttacks[k] & SetMask[to]) return true;
                break;
            case Bishop:
            case Rook:
            case Queen: {
                const SquareSets& rays = type == Bishop ? BishopRays : type == Rook ? RookRays : QueenRays;
                if ((rays[k] & SetMask[to]) && !(InBetween[k][to] & occupied)) return true;
                break;
            }
            default: break;
        }
    }

    BitBoard own = p->Pieces[s][0];
    // Second part: a slider behind the moving piece. QueenRays takes in both kinds of line, so
    // bishops on straight lines and rooks on diagonals are dropped in the loop.
    BitBoard sliders = own & p->Sliders & QueenRays[k];
    for (SquareWalk walk(sliders); walk;) {
        int q = walk.Next();
        int t = TypeOf(p->Board[q]);
        if (t == Bishop && !(BishopRays[k] & SetMask[q])) continue;
        if (t == Rook && !(RookRays[k] & SetMask[q])) continue;
        BitBoard between = InBetween[k][q] & occupied;
        // The mover must be the only piece in between. With a rook on e1, a knight on e4 and the
        // king on e8, the set is e4 alone; a second blocker makes it differ.
        if (between == SetMask[from]) return true;
    }
    return false;
}

int GenChecks(int* list, const Position* p) {
    int n = 0;
    int s = p->ToMove;
    int k = p->KingSq[s ^ 1];
    BitBoard own = p->Pieces[s][0], enemy = p->Pieces[s ^ 1][0];
    BitBoard occupied = own | enemy;
    BitBoard unhandled = own;

    // Pieces that would uncover a check by moving off the line.
    BitBoard diagonal = (p->Pieces[s][Bishop] | p->Pieces[s][Queen]) & BishopRays[k];
    BitBoard straight = (p->Pieces[s][Rook] | p->Pieces[s][Queen]) & RookRays[k];
    for (BitBoard line : {diagonal, straight}) {
        for (SquareWalk walk(line); walk;) {
            int q = walk.Next();
            BitBoard between = InBetween[k][q];
            if (between & enemy) continue;
            BitBoard blockers = between & own;
            // No blocker means that nothing can be uncovered, and two keep the line shut. A piece
            // already taken for another line is skipped too.
            if (CountBits(blockers) != 1 || !(blockers & unhandled)) continue;
            int v = FindSquare(blockers);
            n += GenQuietFrom(list + n, p, v);
            // Its quiet moves are all listed by now, so the slider and knight loops below must not
            // add them again.
            unhandled &= ClearMask[v];
        }
    }

    // Direct checks by sliders, then knights.
    struct SliderLine {
        BitBoard pieces;
        const SquareSets& rays;
    };
    const SliderLine direct[2] = {{p->Pieces[s][Bishop] | p->Pieces[s][Queen], BishopRays},
                                  {p->Pieces[s][Rook] | p->Pieces[s][Queen], RookRays}};
    // A queen is in both entries without giving duplicates: each entry keeps only targets on its
    // own kind of line to the king, and no square lies on both.
    for (const SliderLine& d : direct) {
        for (SquareWalk b(d.pieces & unhandled); b;) {
            int from = b.Next();
            BitBoard targets = p->AttacksFrom[from] & ~occupied & d.rays[k];
            for (SquareWalk walk(targets); walk;) {
                int to = walk.Next();
                if (!(InBetween[k][to] & occupied)) list[n++] = MakeMoveWord(from, to);
            }
        }
    }
    for (SquareWalk b(p->Pieces[s][Knight] & unhandled); b;) {
        int from = b.Next();
        BitBoard targets = p->AttacksFrom[from] & ~occupied & KnightAttacks[k];
        for (SquareWalk walk(targets); walk;) {
            int to = walk.Next();
            list[n++] = MakeMoveWord(from, to);
        }
    }

    // Pawn pushes onto squares from which the pawn attacks the king.
    BitBoard squares = (s == White ? BlackPawnAttacks[k] : WhitePawnAttacks[k]) & ~occupied;
    // The set is found backwards from the king: the squares a black pawn on k would attack are
    // those from which a white pawn attacks k.
    for (SquareWalk walk(squares); walk;) {
        int to = walk.Next();
        int from = s == White ? to - 8 : to + 8;
        // The origin can fall off the board: with the black king on e2, the square d1 (3) gives -5
        // for White.
        if (from >= 0 && from < 64 && (p->Pieces[s][Pawn] & SetMask[from])) list[n++] = MakeMoveWord(from, to);
    }
    return n;
}

// Only enemy pawns are looked at; whether a pawn of side stands on sq is left to the caller.
bool PawnIsPassed(int sq, const Position* p, int side) {
    if (side == White) return !(WhitePassedMask[sq] & p->Pieces[Black][Pawn]);
    return !(BlackPassedMask[sq] & p->Pieces[White][Pawn]);
}
