#include "frontend/edit.h"

#include <cstring>

#include "board/castling.h"
#include "board/tables.h"
#include "frontend/engine.h"

namespace {

void EmptyBoard(Position* p) {
    memset(p->Board, 0, sizeof p->Board);
    p->Pieces[White][0] = p->Pieces[Black][0] = 0;
}

// The square named by the two characters at text, or -1.
int SquareAt(const char* text) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return (text[0] - 'a') + 8 * (text[1] - '1');
}

void EmptySquare(Position* p, int sq) {
    int old = p->Board[sq];
    if (old) p->Pieces[old > 0 ? White : Black][0] &= ClearMask[sq];
    p->Board[sq] = 0;
}

}  // namespace

void EditPosition(Engine& engine, Position* p, bool xboardRules) {
    EmptyBoard(p);
    int colour = White;
    char line[256];
    while (engine.reader.ReadLine(line, sizeof line) && line[0] != '.') {
        if (line[0] == 'c') {
            colour ^= 1;
            continue;
        }
        if (xboardRules && line[0] == '#') {
            EmptyBoard(p);
            continue;
        }
        // A line too short to name a square, or naming one off the board, is ignored.
        int sq = line[0] ? SquareAt(line + 1) : -1;
        if (sq < 0) continue;
        if (xboardRules && line[0] == 'x') {
            EmptySquare(p, sq);
            continue;
        }
        const char* letter = strchr("PNBRQK", line[0]);
        if (!letter) continue;
        int type = static_cast<int>(letter - "PNBRQK") + Pawn;
        int code = colour == White ? type : -type;
        if (!MayPlacePiece(p, sq, code)) continue;
        EmptySquare(p, sq);
        p->Board[sq] = static_cast<signed char>(code);
        p->Pieces[colour][0] |= SetMask[sq];
    }
    p->Castle = 0;
    p->EnPassant = 0;
    // The moves before the edit belong to another board: taking one back,
    // or comparing keys with it, would be wrong, so the history starts here.
    p->Ply = 0;
    p->LogTop = p->GameLog;
    p->LogTop->Reversible = 0;
    GrantCastlingByPlacement(p);
    RecomputePosition(p);
}
