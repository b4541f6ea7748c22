#include "tablebase/probe.h"

#include <cstdlib>

#include "base/output.h"
#include "tablebase/kit/tbkit.h"

int tbMaxMen = 0;
std::mutex tbLock;

namespace {

constexpr size_t TbCacheBytes = 2 << 20;
// Allocated once and handed to the kit; it keeps using it for the whole run.
void* tbCache = nullptr;

// What the kit is asked about one position.
struct ProbeRequest {
    int whiteCount[5];  // pawns, knights, bishops, rooks, queens
    int blackCount[5];
    int blackSquares[16];  // 3t..3t+2: squares of piece type t; 15: the king
    int whiteSquares[16];
};

void FillSide(const Position* p, int side, int* count, int* squares) {
    for (int type = Pawn; type <= Queen; type++) {
        BitBoard pieces = p->Pieces[side][type];
        count[type - Pawn] = CountBits(pieces);
        // Three of a kind is the most a real probe carries.
        for (int k = 0; pieces && k < 3; k++) {
            int sq = FindSquare(pieces);
            pieces &= ClearMask[sq];
            squares[3 * (type - Pawn) + k] = sq;
        }
    }
}

}  // namespace

void TbInitialize(const char* paths) {
    tbMaxMen = TbKitInitialise(paths);
    if (!tbMaxMen) return;
    // The cache only speeds probing up: without one the kit answers nothing,
    // so a failed allocation means no tables rather than the end of the run.
    if (!tbCache) tbCache = malloc(TbCacheBytes);
    if (!tbCache) {
        tbMaxMen = 0;
        return;
    }
    Print(0, "Found %d-men endgame table bases.\n", tbMaxMen);
    TbKitSetCache(tbCache, TbCacheBytes);
}

int TbProbe(const Position* p, int* score, int ply, TableCounts& counts) {
    if (CountBits(p->Pieces[White][0] | p->Pieces[Black][0]) > tbMaxMen) return 0;
    ++counts.probes;
    ProbeRequest request = {};
    FillSide(p, White, request.whiteCount, request.whiteSquares);
    FillSide(p, Black, request.blackCount, request.blackSquares);

    std::lock_guard<std::mutex> guard(tbLock);
    int table = TbKitFindTable(request.whiteCount, request.blackCount);
    if (!table) return 0;
    request.whiteSquares[15] = p->KingSq[White];
    request.blackSquares[15] = p->KingSq[Black];
    int side = p->ToMove;
    bool invert = false;
    const int* first = request.whiteSquares;
    const int* second = request.blackSquares;
    if (table < 0) {
        table = -table;
        side ^= 1;
        invert = true;
        first = request.blackSquares;
        second = request.whiteSquares;
    }
    if (!TbKitTablePresent(table, side)) return 0;
    int ep = p->EnPassant ? p->EnPassant : TbKitNoEnPassant;
    int v = TbKitReadValue(TbKitIndex(table, side, first, second, ep, invert), side, table);
    if (v == TbKitNoValue) return 0;
    if (v > 0)
        *score = 2 * v - ply + 134465;
    else if (v < 0)
        *score = 2 * v + ply - 134468;
    else
        *score = 0;
    ++counts.hits;
    return 1;
}
