/*
 * Converts moves to text and back. Reading compares the text with generated moves or the stored
 * castling words and gives 0 when nothing fits. Writing SAN and testing legality play moves on the
 * position and take them back, so it changes during the call and is restored before the return.
 * The texts live in thread-local buffers, which a later call on the same thread overwrites.
 */
#include "board/notation.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"

namespace {

char* AppendSquare(char* out, int sq) {
    *out++ = static_cast<char>('a' + FileOf(sq));
    *out++ = static_cast<char>('1' + RankOf(sq));
    return out;
}

// The square named at text ("e4"), or -1.
int SquareAt(const char* text) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return (text[0] - 'a') + 8 * (text[1] - '1');
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// 1 for a long-castling text, 2 for a short one, 0 otherwise.
int CastlingText(const char* text) {
    // The long form must be tried first, because "O-O" is also a prefix of "O-O-O". Matching
    // prefixes lets a trailing check or mate sign pass.
    if (StartsWith(text, "O-O-O") || StartsWith(text, "o-o-o") || StartsWith(text, "0-0-0")) return 1;
    if (StartsWith(text, "O-O") || StartsWith(text, "o-o") || StartsWith(text, "0-0")) return 2;
    return 0;
}

// The castling of that kind if it is legal (its king's new square tested
// after making it, as for every move).
int CastlingMove(Position* p, int kind) {
    int move = p->Castling.Word[p->ToMove][kind == 1 ? LongWing : ShortWing];
    // CastleLegal goes first: it refuses a word whose right is gone, which MakeMove would play
    // without asking.
    return CastleLegal(p, move) && LegalAfterMake(p, move) ? move : 0;
}

int PromoFlag(char c) {
    switch (c) {
        case 'Q': return MovePromoQueen;
        case 'R': return MovePromoRook;
        case 'B': return MovePromoBishop;
        case 'N': return MovePromoKnight;
        default: return 0;
    }
}

int PieceType(char c) {
    switch (c) {
        case 'N': return Knight;
        case 'B': return Bishop;
        case 'R': return Rook;
        case 'Q': return Queen;
        case 'K': return King;
        default: return 0;
    }
}

// The SAN match also needs castling words to be legal castlings, since the
// king test after making them does not look at the squares passed.
bool Playable(Position* p, int move) {
    if ((move & MoveCastleAny) && !CastleLegal(p, move)) return false;
    return LegalAfterMake(p, move);
}

}  // namespace

// The move must already be pseudo-legal, as MakeMove does not check it. The side is saved because
// making the move flips ToMove.
bool LegalAfterMake(Position* p, int move) {
    int side = p->ToMove;
    MakeMove(p, move);
    bool legal = !InCheck(p, side);
    UnmakeMove(p, move);
    return legal;
}

// The order of the tests is needed: an unchecked word must not reach MakeMove, which would edit
// the board for a piece that may not be there.
bool IsLegal(Position* p, int move) { return move && MoveIsValid(p, move) && LegalAfterMake(p, move); }

const char* MoveToText(int move) {
    // The longest text is two squares and a promotion letter, five characters and the terminator.
    thread_local char buffer[8];
    char* out = AppendSquare(AppendSquare(buffer, MoveFrom(move)), MoveTo(move));
    if (move & MovePromoAny) *out++ = PieceLetter[PromoType(move)];
    *out = '\0';
    return buffer;
}

const char* MoveToSAN(Position* p, int move) {
    thread_local char buffer[16];
    char* out = buffer;
    int from = MoveFrom(move), to = MoveTo(move);
    int type = TypeOf(p->Board[from]);
    if (move & MoveCastleShort) {
        out = stpcpy(out, "O-O");
    } else if (move & MoveCastleLong) {
        out = stpcpy(out, "O-O-O");
    } else if (type == Pawn) {
        if (move & (MoveCapture | MoveEnPassant)) {
            *out++ = static_cast<char>('a' + FileOf(from));
            *out++ = 'x';
        }
        out = AppendSquare(out, to);
        if (move & MovePromoAny) {
            *out++ = '=';
            *out++ = PieceLetter[PromoType(move)];
        }
    } else {
        *out++ = PieceLetter[type];
        bool sameFile = false, sameRank = false, any = false;
        // Other pieces of the same type that attack the target square. Pawns never get here, as
        // their captures always name the file.
        BitBoard others = p->Pieces[p->ToMove][type] & p->AttacksTo[to] & ClearMask[from];
        while (others) {
            int sq = FindSquare(others);
            others &= ClearMask[sq];
            int alternative = MakeMoveWord(sq, to, p->Board[to] ? MoveCapture : 0);
            // A piece that cannot legally go there, such as a pinned one, causes no ambiguity and
            // adds nothing to the text.
            if (!LegalAfterMake(p, alternative)) continue;
            any = true;
            if (FileOf(sq) == FileOf(from)) sameFile = true;
            if (RankOf(sq) == RankOf(from)) sameRank = true;
        }
        if (any) {
            // The file is preferred, the rank serves when a rival shares the file, and the full
            // square when both are shared. Knights on b1 and f3 give "Nbd2"; rooks on a1 and a5
            // give "R1a3".
            if (sameFile && sameRank) {
                out = AppendSquare(out, from);
            } else if (sameFile) {
                *out++ = static_cast<char>('1' + RankOf(from));
            } else {
                *out++ = static_cast<char>('a' + FileOf(from));
            }
        }
        if (move & MoveCapture) *out++ = 'x';
        out = AppendSquare(out, to);
    }
    MakeMove(p, move);
    // ToMove is now the opponent. With a null list GenLegal stops at the first reply, and a check
    // without a reply is mate.
    if (InCheck(p, p->ToMove)) *out++ = GenLegal(p, nullptr) ? '+' : '#';
    UnmakeMove(p, move);
    *out = '\0';
    return buffer;
}

int ParseSAN(const char* text, Position* p) {
    if (int kind = CastlingText(text)) return CastlingMove(p, kind);

    int moves[MaxMoves];
    int count = GenPseudoLegal(moves, p);

    // Two file letters alone, as in "ed", are a pawn capture from the first file to the second.
    // The first playable one is returned.
    if (strlen(text) == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= 'a' && text[1] <= 'h') {
        for (int i = 0; i < count; i++) {
            int m = moves[i];
            if (TypeOf(p->Board[MoveFrom(m)]) == Pawn && (m & (MoveCapture | MoveEnPassant)) &&
                FileOf(MoveFrom(m)) == text[0] - 'a' && FileOf(MoveTo(m)) == text[1] - 'a' && Playable(p, m))
                return m;
        }
        return 0;
    }

    int type = Pawn, promo = 0;
    int toFile = -1, toRank = -1, fromFile = -1, fromRank = -1;
    // The last file and rank read are the target, and earlier ones move over to the origin. In
    // "Nbd2", b is first stored as the target file and becomes the origin file when d arrives.
    for (const char* c = text; *c; c++) {
        if (*c == '+' || *c == '#' || *c == 'x') continue;
        if (*c >= '1' && *c <= '8') {
            fromRank = toRank;
            toRank = *c - '1';
        } else if (*c >= 'a' && *c <= 'h') {
            fromFile = toFile;
            toFile = *c - 'a';
        } else if (*c == '=') {
            // If the text ends after the sign, c[1] is the terminator, which gives no flag, so the
            // loop returns before stepping past the end.
            promo = PromoFlag(c[1]);
            if (!promo) return 0;
            c++;
        } else if (PieceType(*c)) {
            type = PieceType(*c);
        } else {
            return 0;
        }
    }
    if (toFile < 0 || toRank < 0) return 0;
    int to = toRank * 8 + toFile;
    for (int i = 0; i < count; i++) {
        int m = moves[i];
        int from = MoveFrom(m);
        // The cheap comparisons come before Playable, which has to make and unmake the move.
        if (MoveTo(m) != to || TypeOf(p->Board[from]) != type) continue;
        if (fromFile >= 0 && FileOf(from) != fromFile) continue;
        if (fromRank >= 0 && RankOf(from) != fromRank) continue;
        if (promo && (m & MovePromoAny) != promo) continue;
        if (Playable(p, m)) return m;
    }
    return 0;
}

int ParseCoordinates(Position* p, const char* text) {
    if (int kind = CastlingText(text)) return CastlingMove(p, kind);
    if (strlen(text) < 4) return 0;
    int moves[MaxMoves];
    int count = GenLegal(p, moves);
    // Packed with the origin in the low six bits and the target above it: "e2e4" is 12 + 64 * 28 =
    // 1804.
    int fromTo = (text[0] - 'a') + 8 * (text[1] - '1') + 64 * ((text[2] - 'a') + 8 * (text[3] - '1'));
    for (int i = 0; i < count; i++) {
        int m = moves[i];
        if (MoveFromTo(m) != fromTo) continue;
        if (!(m & MovePromoAny)) return m;
        // A four-character text has its terminator here, so a promotion without a piece letter
        // gives 0. Lower case is raised first: 'q' (113) becomes 'Q' (81).
        int flag = PromoFlag(static_cast<char>(text[4] >= 'a' && text[4] <= 'z' ? text[4] - 32 : text[4]));
        // The first legal promotion can stand for all four, since the chosen piece does not affect
        // the safety of the mover's king; only the flag is exchanged.
        return flag ? (m & ~MovePromoAny) | flag : 0;
    }
    // Castling as the king taking its own rook (e1h1), as Chess960
    // interfaces write it: no other move has those squares.
    int from = SquareAt(text), to = SquareAt(text + 2);
    for (int i = 0; i < count && from >= 0 && to >= 0; i++)
        if ((moves[i] & MoveCastleAny) && MoveFrom(moves[i]) == from && CastlingRook(p, moves[i]) == to)
            return moves[i];
    return 0;
}

const char* MoveToChess960Text(const Position* p, int move) {
    // Other moves are returned in MoveToText's buffer, castlings in the one below.
    if (!(move & MoveCastleAny)) return MoveToText(move);
    thread_local char buffer[8];
    *AppendSquare(AppendSquare(buffer, MoveFrom(move)), CastlingRook(p, move)) = '\0';
    return buffer;
}

int CastlingRook(const Position* p, int move) {
    // The side comes from the king's rank and not from ToMove, so the answer is the same before
    // and after the move is made.
    int side = MoveFrom(move) < 8 ? White : Black;
    return p->Castling.RookSquare[side][(move & MoveCastleShort) ? ShortWing : LongWing];
}
