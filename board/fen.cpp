#include "board/fen.h"

#include <cctype>
#include <cstring>

#include "base/text.h"
#include "board/castling.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

constexpr int FenFieldCount = 6;
constexpr int MinFenFields = 4;

// Longer than any field of a FEN (the placement has at most 71 characters).
constexpr size_t FieldSize = 80;

// Splits text at blanks into at most max fields; the count, max + 1 when
// there are more, -1 when a field is too long to be one of a FEN.
int SplitFields(const char* text, char fields[][FieldSize], int max) {
    int count = 0;
    for (const char* c = text;;) {
        while (*c == ' ') c++;
        if (!*c) return count;
        if (count == max) return max + 1;
        size_t length = strcspn(c, " ");
        if (length >= FieldSize) return -1;
        memcpy(fields[count], c, length);
        fields[count][length] = '\0';
        count++;
        c += length;
    }
}

// The placement field: eight ranks of eight squares of pieces and digits,
// one king a side, no pawn on a back rank. *pieces gets the piece count.
const char* PlacementError(const char* placement, int* pieces) {
    int kings[2] = {};
    int rank = 7, file = 0;
    *pieces = 0;
    for (const char* c = placement; *c; c++) {
        if (*c == '/') {
            if (file != 8 || rank == 0) return "the board is not eight ranks of eight squares";
            rank--;
            file = 0;
            continue;
        }
        if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else if (strchr("PNBRQKpnbrqk", *c)) {
            if ((*c == 'P' || *c == 'p') && (rank == 0 || rank == 7)) return "a pawn stands on a back rank";
            if (*c == 'K') kings[0]++;
            if (*c == 'k') kings[1]++;
            ++*pieces;
            file++;
        } else {
            return "the board holds a character that is no piece";
        }
        if (file > 8) return "the board is not eight ranks of eight squares";
    }
    if (rank != 0 || file != 8) return "the board is not eight ranks of eight squares";
    if (kings[0] != 1 || kings[1] != 1) return "each side needs exactly one king";
    return nullptr;
}

// The castling field's form: "-", or castling letters with White's before
// Black's, at most two a side, and K before Q.
bool CastlingFieldReads(const char* field) {
    if (strcmp(field, "-") == 0) return true;
    int count[2] = {};
    char last[2] = {};
    for (const char* c = field; *c; c++) {
        if (!IsCastlingLetter(*c)) return false;
        int side = *c >= 'a' ? Black : White;
        if ((side == White && count[Black]) || ++count[side] > 2) return false;
        char upper = static_cast<char>(side == White ? *c : *c - 32);
        if (upper == 'K' && last[side] == 'Q') return false;
        last[side] = upper;
    }
    return *field != '\0';
}

// Why the castling letters do not name rights on the board of p, one a wing;
// null when they do.
const char* CastlingError(const Position* p, const char* field) {
    if (strcmp(field, "-") == 0) return nullptr;
    int rights = 0;
    for (const char* c = field; *c; c++) {
        CastlingLetter right = ReadCastlingLetter(p, *c);
        if (right.error) return right.error;
        int mask = CastleMask[right.side][right.wing];
        if (rights & mask) return "two castling rights on one wing";
        rights |= mask;
    }
    return nullptr;
}

bool IsNumber(const char* text) {
    if (!*text) return false;
    for (const char* c = text; *c; c++)
        if (!isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

}  // namespace

const char* FenError(const char* text, bool chess960) {
    char fields[FenFieldCount][FieldSize];
    int count = SplitFields(text, fields, FenFieldCount);
    if (count < 0) return "a field is too long";
    if (count < MinFenFields) return "a FEN needs at least four fields";
    if (count > FenFieldCount) return "a FEN has at most six fields";
    int pieces;
    if (const char* error = PlacementError(fields[0], &pieces)) return error;
    if (strcmp(fields[1], "w") != 0 && strcmp(fields[1], "b") != 0) return "the side to move is not w or b";
    if (!CastlingFieldReads(fields[2]))
        return chess960 ? "the castling field is not -, KQkq or rook files (HAha)" : "the castling field is not - or KQkq";
    const char* ep = fields[3];
    bool epNamed = strcmp(ep, "-") != 0;
    if (epNamed && (strlen(ep) != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')))
        return "the en-passant field is not - or a square on the third or sixth rank";
    for (int i = MinFenFields; i < count; i++)
        if (!IsNumber(fields[i])) return "the move counters are not numbers";

    Position* p = NewPosition(text, chess960);
    // Set-up drops what it cannot use; anything dropped was wrong. (It also
    // empties the EPD move lists, which a text of these fields cannot fill.)
    const char* error = nullptr;
    if (CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) != pieces)
        error = "more pieces of a kind than a game can have";
    else if (const char* castling = CastlingError(p, fields[2]))
        error = castling;
    else if (epNamed && !p->EnPassant)
        error = "the en-passant square is not behind a pawn that has just moved two squares";
    else if (InCheck(p, p->ToMove ^ 1))
        error = "the side not to move is in check";
    FreePosition(p);
    return error;
}

std::string PositionFen(const Position* p) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = p->Board[rank * 8 + file];
            if (!code) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            char letter = PieceLetter[TypeOf(code)];
            fen += code > 0 ? letter : static_cast<char>(letter + 'a' - 'A');
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    char castling[5];
    WriteCastlingField(p, castling);
    int setupSide = p->ToMove ^ (p->Ply & 1);
    int moveNumber = 1 + (p->Ply + setupSide) / 2;
    fen += p->ToMove == White ? " w " : " b ";
    fen += castling;
    fen += ' ';
    if (p->EnPassant) {
        fen += static_cast<char>('a' + FileOf(p->EnPassant));
        fen += static_cast<char>('1' + RankOf(p->EnPassant));
    } else {
        fen += '-';
    }
    fen += ' ' + std::to_string(p->LogTop->Reversible) + ' ' + std::to_string(moveNumber);
    return fen;
}

int FenHalfMoveClock(const char* fen) {
    char fields[FenFieldCount][FieldSize];
    int count = SplitFields(fen, fields, FenFieldCount);
    return count > MinFenFields ? TextToInt(fields[MinFenFields], 0, 100) : 0;
}
