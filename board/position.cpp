#include "board/position.h"

#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/notation.h"
#include "base/memory.h"
#include "base/output.h"


namespace {

// Operations after this many in an EPD text are ignored.
constexpr int MaxEpdOperations = 14;

[[noreturn]] void OutOfMemory(const char* message) {
    Print(0, "%s", message);
    exit(1);
}

int PieceCode(char c) {
    switch (c) {
        case 'P': return Pawn;
        case 'N': return Knight;
        case 'B': return Bishop;
        case 'R': return Rook;
        case 'Q': return Queen;
        case 'K': return King;
        case 'p': return -Pawn;
        case 'n': return -Knight;
        case 'b': return -Bishop;
        case 'r': return -Rook;
        case 'q': return -Queen;
        case 'k': return -King;
        default: return 0;
    }
}

// Reads the piece placement; returns the text after it. Squares beyond the
// h-file are clipped, and pieces MayPlacePiece refuses are dropped.
const char* ReadPlacement(Position* p, const char* c) {
    int rank = 7, file = 0, slashes = 0;
    for (; *c && rank >= 0; c++) {
        int code = PieceCode(*c);
        if (code) {
            int sq = rank * 8 + file;
            if (file < 8 && !p->Board[sq] && MayPlacePiece(p, sq, code)) {
                p->Board[sq] = static_cast<signed char>(code);
                p->Pieces[code > 0 ? White : Black][0] |= SetMask[sq];
            }
            file++;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else if (*c == '-') {
            file++;
        } else if (*c == '/') {
            rank--;
            file = 0;
            if (++slashes == 8) {
                c++;
                break;
            }
        } else if (*c == ' ') {
            break;
        }
    }
    return c;
}

const char* SkipSpaces(const char* c) {
    while (*c == ' ') c++;
    return c;
}

// Reads the castling field at c into p's rights and rook squares, keeping
// only the rights the board bears out, so that castling can never move a
// piece that is not there; returns the text after the field.
const char* ReadCastlingField(Position* p, const char* c) {
    p->Castle = 0;
    if (*c == '-') return c + 1;
    for (; IsCastlingLetter(*c); c++) {
        CastlingLetter right = ReadCastlingLetter(p, *c);
        int mask = CastleMask[right.side][right.wing];
        if (right.error || (p->Castle & mask)) continue;
        p->Castle |= mask;
        p->Castling.RookSquare[right.side][right.wing] = right.rook;
    }
    return *c ? c + 1 : c;
}

// An en-passant square is kept only where a pawn of the side not to move
// can just have passed over it (from an empty square, over an empty one)
// and a pawn of the side to move can take it, as a move sets it: the same
// position then has the same key however it was reached, and a capture
// there never lands on a piece.
int PlausibleEnPassant(const Position* p, int sq) {
    int passedRank = p->ToMove == White ? 5 : 2;
    if (RankOf(sq) != passedRank) return 0;
    int pushed = EnPassantSquare[sq];
    int origin = 2 * sq - pushed;
    int pawn = p->ToMove == White ? -Pawn : Pawn;
    if (p->Board[pushed] != pawn || p->Board[sq] || p->Board[origin]) return 0;
    bool taker = (FileOf(pushed) > 0 && p->Board[pushed - 1] == -pawn) ||
                 (FileOf(pushed) < 7 && p->Board[pushed + 1] == -pawn);
    return taker ? sq : 0;
}

// Fills one of the EPD move lists from the words after the opcode.
void ReadEpdMoves(Position* p, char* words, int* list, const char* announcement) {
    int count = 0;
    char* cursor = nullptr;
    for (char* word = strtok_r(words, " \t\r\n", &cursor); word; word = strtok_r(nullptr, " \t\r\n", &cursor)) {
        if (count == EpdMoveListSize - 1) break;
        int move = ParseSAN(word, p);
        if (!move) break;
        Print(0, announcement, MoveToSAN(p, move));
        list[count++] = move;
    }
    list[count] = 0;
}

void ReadEpdOperations(Position* p, const char* text, EpdMoves* moves) {
    EpdMoves unasked;
    if (!moves) moves = &unasked;
    moves->best[0] = moves->avoid[0] = 0;
    char* copy = strdup(text);
    if (!copy) OutOfMemory("Cannot allocate Position.\n");
    char* operations[MaxEpdOperations];
    int count = 0;
    char* cursor = nullptr;
    for (char* op = strtok_r(copy, ";", &cursor); op && count < MaxEpdOperations; op = strtok_r(nullptr, ";", &cursor))
        operations[count++] = op;
    for (int i = 0; i < count; i++) {
        char* op = operations[i];
        while (*op == ' ' || *op == '\t') op++;
        size_t length = strcspn(op, " \t\r\n");
        if (length != 2) continue;
        bool best = strncmp(op, "bm", 2) == 0, avoid = strncmp(op, "am", 2) == 0;
        if (best || avoid)
            ReadEpdMoves(p, op + 2, best ? moves->best : moves->avoid,
                         best ? "best move is %s\n" : "bad move is %s\n");
    }
    free(copy);
}

}  // namespace

bool MayPlacePiece(const Position* p, int sq, int code) {
    int type = TypeOf(code);
    if (type == Pawn && (RankOf(sq) == 0 || RankOf(sq) == 7)) return false;
    int side = code > 0 ? White : Black;
    int count[8] = {};
    for (int s = 0; s < 64; s++)
        if (s != sq && p->Board[s] && (p->Board[s] > 0) == (side == White)) count[TypeOf(p->Board[s])]++;
    count[type]++;
    constexpr int Initial[8] = {0, 8, 2, 2, 2, 1, 1, 0};
    int promoted = 0;
    for (int t = Knight; t <= Queen; t++)
        if (count[t] > Initial[t]) promoted += count[t] - Initial[t];
    int total = 0;
    for (int t = Pawn; t <= King; t++) total += count[t];
    return count[King] <= 1 && count[Pawn] <= 8 && promoted <= 8 - count[Pawn] && total <= 16;
}

Position* NewPosition(const char* text, bool chess960, EpdMoves* moves) {
    auto* p = AllocateLines<Position>(1);
    if (!p) OutOfMemory("Cannot allocate Position.\n");
    p->Chess960 = chess960;
    p->GameLog = AllocateLines<GameLogEntry>(GameLogSize);
    if (!p->GameLog) OutOfMemory("Cannot allocate GameLog.\n");
    p->LogTop = p->GameLog;
    SetupPosition(p, text, moves);
    p->GameLog[0].Reversible = 0;
    return p;
}

Position* CopyPosition(const Position* p) {
    auto* q = AllocateLines<Position>(1);
    if (!q) OutOfMemory("Cannot allocated Position.\n");
    *q = *p;
    q->GameLog = AllocateLines<GameLogEntry>(GameLogSize);
    if (!q->GameLog) OutOfMemory("Cannot allocate GameLog.\n");
    memcpy(q->GameLog, p->GameLog, GameLogSize * sizeof(GameLogEntry));
    q->LogTop = q->GameLog + (p->LogTop - p->GameLog);
    return q;
}

void FreePosition(Position* p) {
    if (!p) return;
    free(p->GameLog);
    free(p);
}

void SetupPosition(Position* p, const char* text, EpdMoves* moves) {
    memset(p->Board, 0, sizeof(p->Board));
    p->Pieces[White][0] = p->Pieces[Black][0] = 0;
    p->Ply = 0;
    p->LogTop = p->GameLog;

    const char* c = ReadPlacement(p, text);
    c = SkipSpaces(c);
    // A text that ends early is completed with White to move and "-" fields.
    p->ToMove = (*c == 'w' || *c == '\0') ? White : Black;
    if (*c) c++;
    c = SkipSpaces(c);

    c = SkipSpaces(ReadCastlingField(p, c));

    int enPassant = 0;
    if (*c == '-') {
        c++;
    } else if (*c) {
        if (c[0] >= 'a' && c[0] <= 'h' && c[1] >= '1' && c[1] <= '8')
            enPassant = PlausibleEnPassant(p, (c[0] - 'a') + 8 * (c[1] - '1'));
        c++;
        if (*c) c++;
    }
    p->EnPassant = enPassant;
    c = SkipSpaces(c);
    // The half-move clock and move number of a full FEN are not used; they are
    // skipped so that an EPD operation after them is not taken for part of them.
    for (int field = 0; field < 2 && *c >= '0' && *c <= '9'; field++) c = SkipSpaces(c + strspn(c, "0123456789"));

    RecomputePosition(p);
    p->Ply = 0;
    ReadEpdOperations(p, c, moves);
}

void RecomputePosition(Position* p) {
    memset(p->AttacksFrom, 0, sizeof(p->AttacksFrom));
    memset(p->AttacksTo, 0, sizeof(p->AttacksTo));
    for (int side = White; side <= Black; side++) {
        for (int t = Pawn; t <= King; t++) p->Pieces[side][t] = 0;
        p->Material[side] = p->NonPawnMaterial[side] = p->PieceTypes[side] = 0;
    }
    p->Sliders = 0;
    p->HashKey = p->PawnKey = 0;

    for (int side = White; side <= Black; side++) {
        for (BitBoard b = p->Pieces[side][0]; b; b &= ClearMask[FindSquare(b)]) {
            int s = FindSquare(b);
            int t = TypeOf(p->Board[s]);
            p->Pieces[side][t] |= SetMask[s];
            if (IsSlider[t]) p->Sliders |= SetMask[s];
            p->Material[side] += PieceValue[t];
            p->HashKey ^= PieceKey[side][t][s];
            if (t == Pawn) {
                p->PawnKey ^= PieceKey[side][t][s];
                p->PieceTypes[side] |= 1;
            } else {
                p->NonPawnMaterial[side] += PieceValue[t];
                if (t != King) p->PieceTypes[side] |= 1 << (t - 1);
            }
        }
    }
    for (int side = White; side <= Black; side++)
        for (BitBoard b = p->Pieces[side][0]; b; b &= ClearMask[FindSquare(b)]) {
            int s = FindSquare(b);
            AddAttacks(p, s, TypeOf(p->Board[s]), side);
        }
    for (int side = White; side <= Black; side++) p->KingSq[side] = FindSquare(p->Pieces[side][King]);
    BuildCastlingRules(p);

    p->HashKey ^= CastleKey[p->Castle];
    if (p->ToMove == Black) p->HashKey ^= SideKey;
    // A move swaps the key of the old en-passant value for that of the new
    // one, value 0 having a key of its own: the keys of positions played
    // from the start (those the databases store) hold both. A set-up
    // position takes the same form.
    if (p->EnPassant) p->HashKey ^= EnPassantKey[0] ^ EnPassantKey[p->EnPassant];
}

namespace {

void ShowMaterial(const Position* p, int side) {
    Print(0, "|   %s (%5d, %5d)  ", side == White ? "White" : "Black", p->Material[side],
          p->NonPawnMaterial[side]);
    for (int t = Pawn; t <= Queen; t++)
        Print(0, "%c", (p->PieceTypes[side] & (1 << (t - 1))) ? PieceLetter[t] : '.');
    Print(0, "\n");
}

}  // namespace

void ShowBoard(const Position* p, const char* firstRankNote) {
    const char* frame = "        +---+---+---+---+---+---+---+---+\n";
    Print(0, "%s", frame);
    for (int rank = 7; rank >= 0; rank--) {
        Print(0, "      %c ", '1' + rank);
        for (int file = 0; file < 8; file++) {
            int sq = rank * 8 + file;
            int code = p->Board[sq];
            if (p->EnPassant && sq == p->EnPassant)
                Print(0, "|<E>");
            else
                Print(0, "|%c%c%c", code < 0 ? '*' : ' ', PieceLetter[TypeOf(code)], code < 0 ? '*' : ' ');
        }
        switch (rank) {
            case 6: Print(0, "|   Hashkey: %llx\n", static_cast<unsigned long long>(p->HashKey)); break;
            case 4: ShowMaterial(p, Black); break;
            case 3: ShowMaterial(p, White); break;
            case 1: {
                int index = p->PieceTypes[White] | p->PieceTypes[Black];
                if (p->PieceTypes[White] && p->PieceTypes[Black]) index += 32;
                Print(0, "|   Index: %d\n", index);
                break;
            }
            case 0:
                if (firstRankNote)
                    Print(0, "|   %s\n", firstRankNote);
                else
                    Print(0, "|\n");
                break;
            default: Print(0, "|\n"); break;
        }
        Print(0, "%s", frame);
    }
    Print(0, "          a   b   c   d   e   f   g   h\n");
    // A Chess960 board is not told by its diagram alone: its castling rooks
    // show in the FEN.
    if (p->Chess960) Print(0, "Chess960: %s\n", PositionFen(p).c_str());
}
