#include "search/exchange.h"

#include <algorithm>

#include "board/tables.h"

namespace {

constexpr int ExchangeValue[8] = {0, 100, 300, 300, 500, 900, 10000, 0};

// ExchangeValue of the piece of a board code, in one lookup (indexed from the
// middle, as TypeOf is).
constexpr struct CodeValueTable {
    int v[2 * King + 1];
    constexpr CodeValueTable() : v() {
        for (int code = -King; code <= King; code++) v[code + King] = ExchangeValue[TypeOf(code)];
    }
} CodeValues{};

constexpr int ValueOf(int code) { return (CodeValues.v + King)[code]; }

struct Exchange {
    const Position* p;
    int target;
    BitBoard attackers;  // both sides', the pieces already used taken out
    BitBoard occupied;

    // A piece has left 'from' toward the target: a slider behind it on the
    // same line joins the attackers. Only the nearest piece beyond 'from' can
    // attack it along that line, so there is at most one candidate.
    void Uncover(int from, int leftType) {
        BitBoard behind = RayBeyond[target][from] & occupied & p->AttacksTo[from];
        if (!behind) return;
        int type = TypeOf(p->Board[__builtin_clzll(behind)]);
        bool diagonalMover = leftType == Pawn || leftType == Bishop || leftType == Queen;
        bool straightMover = leftType == Rook || leftType == Queen;
        bool joins = (diagonalMover && (type == Bishop || type == Queen)) ||
                     (straightMover && (type == Rook || type == Queen));
        if (joins) attackers |= behind;
    }

    // The least valuable attacker of side, or -1; the classes, cheapest
    // first: pawns, knights and bishops, rooks, queens, the king.
    int Cheapest(int side) const {
        const BitBoard* own = p->Pieces[side];
        const BitBoard mine = attackers & own[0];
        if (!mine) return -1;
        BitBoard b = mine & own[Pawn];
        if (!b) b = mine & (own[Knight] | own[Bishop]);
        if (!b) b = mine & own[Rook];
        if (!b) b = mine & own[Queen];
        if (!b) b = mine & own[King];
        return b & (b - 1) ? FindSquare(b) : __builtin_clzll(b);
    }
};

}  // namespace

int StaticExchange(int move, const Position* p) {
    int from = MoveFrom(move), to = MoveTo(move);
    int mover = p->Board[from] < 0 ? Black : White;
    int moverType = TypeOf(p->Board[from]);

    // swap[k]: what the side making the k-th capture has won once it is
    // made, if nobody takes back.
    int swap[40];
    int onSquare;
    if (move & MovePromoAny) {
        int promoted = PromoType(move);
        swap[0] = ValueOf(p->Board[to]) + ExchangeValue[promoted] - ExchangeValue[Pawn];
        onSquare = ExchangeValue[promoted];
    } else {
        swap[0] = ValueOf(p->Board[to]);
        onSquare = ValueOf(p->Board[from]);
    }

    Exchange x;
    x.p = p;
    x.target = to;
    x.occupied = (p->Pieces[White][0] | p->Pieces[Black][0]) & ClearMask[from];
    x.attackers = p->AttacksTo[to] & x.occupied;
    if (moverType != Knight && moverType != King) x.Uncover(from, moverType);
    // Nobody to take back: the first capture is all there is.
    if (!(x.attackers & p->Pieces[mover ^ 1][0])) return swap[0];

    int n = 0;
    int side = mover ^ 1;
    for (int sq; n < 39 && (sq = x.Cheapest(side)) >= 0; side ^= 1) {
        n++;
        swap[n] = onSquare - swap[n - 1];
        int type = TypeOf(p->Board[sq]);
        onSquare = ValueOf(p->Board[sq]);
        x.attackers &= ClearMask[sq];
        x.occupied &= ClearMask[sq];
        if (type != Knight && type != King) x.Uncover(sq, type);
    }
    // Each side takes back only when that beats leaving the exchange as it is.
    int value = swap[n];
    while (--n >= 0) value = std::min(swap[n], -value);
    return value;
}

// After the capture the opponent takes back with its cheapest attacker r
// (the exchange then at most victim - mover + r, whatever follows), and r
// is worth at most the cheapest of its direct attackers.
bool CaptureSurelyLoses(const Position* p, int from, int to) {
    int loss = ValueOf(p->Board[from]) - ValueOf(p->Board[to]);
    if (loss <= 0) return false;
    const BitBoard* enemy = p->Pieces[p->ToMove ^ 1];
    BitBoard defenders = p->AttacksTo[to] & enemy[0];
    if (!defenders) return false;
    int cheapest = (defenders & enemy[Pawn])                    ? ExchangeValue[Pawn]
                   : (defenders & (enemy[Knight] | enemy[Bishop])) ? ExchangeValue[Knight]
                   : (defenders & enemy[Rook])                    ? ExchangeValue[Rook]
                   : (defenders & enemy[Queen])                   ? ExchangeValue[Queen]
                                                                  : ExchangeValue[King];
    return cheapest < loss;
}
