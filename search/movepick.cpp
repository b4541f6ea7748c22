#include "search/movepick.h"

#include <utility>

#include "board/attacks.h"
#include "board/tables.h"
#include "eval/score.h"
#include "search/exchange.h"

namespace {

enum Stage {
    HashMoveStage,
    GenerateCapturesStage,
    GoodCapturesStage,
    Killer1Stage,
    Killer2Stage,
    CounterMoveStage,
    OldKillerStage,
    GenerateQuietStage,
    BadCapturesStage,
    QuietStage
};

constexpr int PromoOrder[4] = {MovePromoQueen, MovePromoKnight, MovePromoRook, MovePromoBishop};

inline BitBoard Occupied(const Position* p) { return p->Pieces[White][0] | p->Pieces[Black][0]; }

// The first entry of [from, to) whose score beats all before it.
inline int BestIndex(const int* scores, int from, int to) {
    int best = from;
    for (int i = from + 1; i < to; i++)
        if (scores[i] > scores[best]) best = i;
    return best;
}

// Moves the list's last entry into slot i, shortening the list.
inline void RemoveByLast(SearchData* sd, int i) {
    int last = --sd->status->last;
    sd->moveHeap[i] = sd->moveHeap[last];
    sd->dataHeap[i] = sd->dataHeap[last];
}

// Appends a plain move from 'from' to every member of targets.
inline int AddMovesFrom(int* list, int n, int from, BitBoard targets, int flags = 0) {
    for (SquareWalk walk(targets); walk;) {
        int to = walk.Next();
        list[n++] = MakeMoveWord(from, to, flags);
    }
    return n;
}

// Pawn advances onto the members of targets (each one step ahead of its
// pawn); advances onto the last rank as the four promotions.
inline int AddPawnAdvances(int* list, int n, BitBoard targets, int step, int flags = 0) {
    for (SquareWalk walk(targets); walk;) {
        int to = walk.Next();
        int move = MakeMoveWord(to - step, to, flags);
        if (PromoRank[to])
            for (int promo : PromoOrder) list[n++] = move | promo;
        else
            list[n++] = move;
    }
    return n;
}

// Single and double advances of the given pawns onto empty squares.
inline int AddPushes(int* list, int n, const Position* p, BitBoard pawns) {
    int s = p->ToMove;
    BitBoard empty = ~Occupied(p);
    int step = s == White ? 8 : -8;
    BitBoard single = (s == White ? ShiftUp(pawns) : ShiftDown(pawns)) & empty;
    BitBoard third = single & ThirdRank[s];
    BitBoard twice = (s == White ? ShiftUp(third) : ShiftDown(third)) & empty;
    n = AddPawnAdvances(list, n, single, step);
    return AddPawnAdvances(list, n, twice, 2 * step, MoveDoublePush);
}

void ScoreByExchange(SearchData* sd, int from, int to) {
    for (int i = from; i < to; i++) sd->dataHeap[i] = StaticExchange(sd->moveHeap[i], sd->position);
}

// Scores the n captures generated from start by exchange, then appends the
// en-passant captures with score 0 and closes the node's list.
void EndCaptureList(SearchData* sd, int start, int n) {
    ScoreByExchange(sd, start, start + n);
    int passing = GenEnPassant(sd->position, sd->moveHeap + start + n);
    for (int i = 0; i < passing; i++) sd->dataHeap[start + n + i] = 0;
    sd->status->last = start + n + passing;
}

void GenerateCaptures(SearchData* sd) {
    const Position* p = sd->position;
    int s = p->ToMove;
    int start = sd->status->last;
    int* list = sd->moveHeap + start;
    int n = 0;
    // Pieces nobody attacks have no captures to give (the order stays).
    for (SquareWalk b(p->Pieces[s ^ 1][0] & AttackedBy(p, s, p->Pieces[s][0])); b;) {
        int sq = b.Next();
        n += GenCapturesTo(list + n, p, sq);
    }
    for (SquareWalk b(p->Pieces[s][Pawn] & SeventhRank[s]); b;) {
        int sq = b.Next();
        n += GenQuietFrom(list + n, p, sq);
    }
    EndCaptureList(sd, start, n);
}

// Captures of the checkers and of the pieces on the squares around the king.
void GenerateEvasionCaptures(SearchData* sd) {
    const Position* p = sd->position;
    int s = p->ToMove;
    int king = p->KingSq[s];
    int start = sd->status->last;
    int* list = sd->moveHeap + start;
    int n = 0;
    for (SquareWalk b((p->AttacksTo[king] | p->AttacksFrom[king]) & p->Pieces[s ^ 1][0]); b;) {
        int sq = b.Next();
        n += GenCapturesTo(list + n, p, sq);
    }
    EndCaptureList(sd, start, n);
}

void GenerateQuiet(SearchData* sd) {
    const Position* p = sd->position;
    int s = p->ToMove;
    int* list = sd->moveHeap;
    int n = sd->status->last;
    if (p->Castle & CastleMask[s][ShortWing]) list[n++] = p->Castling.Word[s][ShortWing];
    if (p->Castle & CastleMask[s][LongWing]) list[n++] = p->Castling.Word[s][LongWing];
    BitBoard empty = ~Occupied(p);
    for (SquareWalk b(p->Pieces[s][0] & ~p->Pieces[s][Pawn]); b;) {
        int sq = b.Next();
        n = AddMovesFrom(list, n, sq, p->AttacksFrom[sq] & empty);
    }
    n = AddPushes(list, n, p, p->Pieces[s][Pawn] & ~SeventhRank[s]);
    sd->status->last = n;
}

// King steps to unattacked squares, interpositions against the last sliding
// checker, and every pawn advance (the search rejects what does not help).
void GenerateQuietEvasions(SearchData* sd) {
    const Position* p = sd->position;
    int s = p->ToMove;
    BitBoard enemy = p->Pieces[s ^ 1][0];
    int king = p->KingSq[s];
    int* list = sd->moveHeap;
    int n = sd->status->last;
    BitBoard empty = ~Occupied(p);
    for (SquareWalk b(p->AttacksFrom[king] & empty); b;) {
        int to = b.Next();
        if (!(p->AttacksTo[to] & enemy)) list[n++] = MakeMoveWord(king, to);
    }
    BitBoard blocking = 0;
    for (SquareWalk b(p->AttacksTo[king] & enemy & p->Sliders); b;) {
        int sq = b.Next();
        blocking = InBetween[king][sq];
    }
    if (blocking) {
        for (SquareWalk b(p->Pieces[s][0] & ~p->Pieces[s][Pawn] & ~p->Pieces[s][King]); b;) {
            int sq = b.Next();
            n = AddMovesFrom(list, n, sq, p->AttacksFrom[sq] & empty & blocking);
        }
    }
    n = AddPushes(list, n, p, p->Pieces[s][Pawn]);
    sd->status->last = n;
}

// Takes the quiet move with the highest history value (the first of equal
// ones) from the node's list, the last entry moving into its place. The
// values sit in dataHeap beside the moves and are read from the table again
// only when a cutoff below has changed it; while they stay, a scan also
// finds the pick after its own, so that only every other pick scans.
inline int PickQuiet(SearchData* sd, SearchStatus* st) {
    int* moves = sd->moveHeap;
    unsigned* values = reinterpret_cast<unsigned*>(sd->dataHeap);
    const int side = sd->position->ToMove;
    if (st->historySeen != sd->historyChanges[side]) {
        st->historySeen = sd->historyChanges[side];
        const unsigned* history = sd->history[side];
        for (int i = st->quietStart; i < st->last; i++) values[i] = history[MoveFromTo(moves[i])];
        st->nextQuiet = -1;
    }
    const int last = st->last - 1;
    int best = st->nextQuiet;
    st->nextQuiet = -1;
    if (best < 0) {
        // best: the first of the highest; second: the first of the highest
        // of the others.
        best = st->quietStart;
        unsigned bestValue = values[best];
        int second = -1;
        long long secondValue = -1;  // below every value while there is no second
        for (int i = best + 1; i <= last; i++) {
            const unsigned value = values[i];
            if (value > bestValue) {
                second = best;
                secondValue = bestValue;
                best = i;
                bestValue = value;
            } else if (value > secondValue) {
                second = i;
                secondValue = value;
            }
        }
        // The next pick once the last entry has moved into best's place.
        if (second >= 0)
            st->nextQuiet = best != last && (second == last || (values[last] == secondValue && best < second))
                                ? best
                                : second;
    }
    int move = moves[best];
    moves[best] = moves[last];
    values[best] = values[last];
    st->last = last;
    return move;
}

// The stages shared by both pickers; only the generators differ.
template <bool Evasion>
int NextStagedMove(SearchData* sd) {
    SearchStatus* st = sd->status;
    const Position* p = sd->position;
    int* moves = sd->moveHeap;
    switch (st->stage) {
        case HashMoveStage:
            if (MoveIsValid(p, st->hashMove)) {
                st->stage = GenerateCapturesStage;
                return st->hashMove;
            }
            st->hashMove = 0;
            [[fallthrough]];
        case GenerateCapturesStage:
            if (Evasion)
                GenerateEvasionCaptures(sd);
            else
                GenerateCaptures(sd);
            st->stage = GoodCapturesStage;
            [[fallthrough]];
        case GoodCapturesStage:
            while (st->last > st->next) {
                int best = BestIndex(sd->dataHeap, st->next, st->last);
                if (sd->dataHeap[best] < 0) break;
                int move = moves[best];
                RemoveByLast(sd, best);
                if (move != st->hashMove) return move;
            }
            [[fallthrough]];
        case Killer1Stage: {
            st->killer1Tried = 0;
            int killer = sd->killers->killer1;
            if (killer != st->hashMove && MoveIsValid(p, killer)) {
                st->killer1Tried = killer;
                st->stage = Killer2Stage;
                return killer;
            }
        }
            [[fallthrough]];
        case Killer2Stage: {
            st->killer2Tried = 0;
            int killer = sd->killers->killer2;
            if (killer != st->hashMove && MoveIsValid(p, killer)) {
                st->killer2Tried = killer;
                st->stage = CounterMoveStage;
                return killer;
            }
        }
            [[fallthrough]];
        case CounterMoveStage: {
            st->counterTried = 0;
            int previous = PreviousMove(p);
            if (previous && previous != MoveNull) {
                int counter = sd->counterMoves[p->ToMove][MoveFromTo(previous)];
                if (counter && counter != st->hashMove && counter != st->killer1Tried &&
                    counter != st->killer2Tried && MoveIsValid(p, counter)) {
                    st->counterTried = counter;
                    st->stage = OldKillerStage;
                    return counter;
                }
            }
        }
            [[fallthrough]];
        case OldKillerStage:
            st->oldKillerTried = 0;
            if (sd->ply >= 2) {
                const KillerEntry* old = sd->killers - 2;
                auto triedHere = [st](int move) {
                    return move == st->hashMove || move == st->killer1Tried || move == st->killer2Tried ||
                           move == st->counterTried;
                };
                int move = old->killer1;
                if (triedHere(move) || !MoveIsValid(p, move)) move = old->killer2;
                if (!triedHere(move) && MoveIsValid(p, move)) {
                    st->oldKillerTried = move;
                    st->stage = BadCapturesStage;
                    return move;
                }
            }
            [[fallthrough]];
        case BadCapturesStage:
            while (st->next < st->last) {
                int best = BestIndex(sd->dataHeap, st->next, st->last);
                int move = moves[best];
                moves[best] = moves[st->next];
                sd->dataHeap[best] = sd->dataHeap[st->next];
                st->next++;
                if (move != st->hashMove) {
                    st->stage = BadCapturesStage;
                    return move;
                }
            }
            [[fallthrough]];
        case GenerateQuietStage:
            st->quietStart = st->last;
            if (Evasion)
                GenerateQuietEvasions(sd);
            else
                GenerateQuiet(sd);
            // Different from any count: the first pick reads the values.
            st->historySeen = sd->historyChanges[p->ToMove] - 1;
            st->stage = QuietStage;
            [[fallthrough]];
        case QuietStage: {
            while (st->last > st->quietStart) {
                int move = PickQuiet(sd, st);
                if (move != st->hashMove && move != st->killer1Tried && move != st->killer2Tried &&
                    move != st->oldKillerTried && move != st->counterTried)
                    return move;
            }
            return 0;
        }
    }
    return 0;
}

// Flattened, so that the exchange of each candidate (most quiescence nodes
// count a few) is inlined: no call, register saves or reloads per capture.
[[gnu::flatten]] void GenerateQuiesceCaptures(SearchData* sd, int alpha) {
    const Position* p = sd->position;
    int s = p->ToMove, o = s ^ 1;
    int* moves = sd->moveHeap;
    int* scores = sd->dataHeap;
    int n = sd->status->last;
    auto add = [&](int move) {
        int exchange = StaticExchange(move, p);
        if (exchange < 0) return;
        moves[n] = move;
        scores[n++] = exchange;
    };
    BitBoard promoting = p->Pieces[s][Pawn] & SeventhRank[s];
    for (SquareWalk b(promoting); b;) {
        int sq = b.Next();
        int ahead = s == White ? sq + 8 : sq - 8;
        if (!p->Board[ahead]) add(MakeMoveWord(sq, ahead, MovePromoQueen));
        for (SquareWalk v(p->AttacksFrom[sq] & p->Pieces[o][0]); v;) {
            int to = v.Next();
            add(MakeMoveWord(sq, to, MoveCapture | MovePromoQueen));
        }
    }
    int deltaBase = p->Material[s] - p->Material[o] + sd->eval.positionalMargin;
    const BitBoard* theirs = p->Pieces[o];
    const struct {
        BitBoard victims;
        int value;
    } classes[4] = {{theirs[Queen], 11000},
                    {theirs[Rook], 5500},
                    {theirs[Bishop] | theirs[Knight], 3500},
                    {theirs[Pawn], 1000}};
    BitBoard capturers = p->Pieces[s][0] & ~promoting;
    // Only the victims some capturer attacks, walked in the same order.
    BitBoard attacked = AttackedBy(p, s, capturers);
    for (const auto& c : classes) {
        if (deltaBase + c.value <= alpha) break;
        for (SquareWalk v(c.victims & attacked); v;) {
            int to = v.Next();
            for (SquareWalk a(p->AttacksTo[to] & capturers); a;) {
                int from = a.Next();
                if (!CaptureSurelyLoses(p, from, to)) add(MakeMoveWord(from, to, MoveCapture));
            }
        }
    }
    sd->status->last = n;
}

}  // namespace

int NextMove(SearchData* sd) { return NextStagedMove<false>(sd); }

int NextEvasion(SearchData* sd) { return NextStagedMove<true>(sd); }

int NextCapture(SearchData* sd, int alpha) {
    SearchStatus* st = sd->status;
    if (st->stage < GoodCapturesStage) {
        GenerateQuiesceCaptures(sd, alpha);
        st->stage = GoodCapturesStage;
    }
    if (st->last <= st->next) return 0;
    int best = BestIndex(sd->dataHeap, st->next, st->last);
    int move = sd->moveHeap[best];
    RemoveByLast(sd, best);
    return move;
}

void UpdateKillers(SearchData* sd, int move) {
    KillerEntry* k = sd->killers;
    if (move == k->killer1) {
        k->count1++;
    } else if (move == k->killer2) {
        if (++k->count2 > k->count1) {
            std::swap(k->killer1, k->killer2);
            std::swap(k->count1, k->count2);
        }
    } else if (!k->killer1) {
        k->killer1 = move;
        k->count1 = 1;
    } else {
        k->killer2 = move;
        k->count2 = 1;
    }
}
