#include "search/alphabeta.h"

#include <algorithm>
#include <climits>

#include "board/makemove.h"
#include "board/status.h"
#include "board/tables.h"
#include "eval/recognizers.h"
#include "eval/score.h"
#include "search/exchange.h"
#include "search/finished.h"
#include "search/matethreat.h"
#include "search/movepick.h"
#include "search/quiesce.h"
#include "search/running.h"
#include "search/scores.h"
#include "search/transposition.h"
#include "tablebase/lookup.h"

namespace {

constexpr int RecaptureExtension[8] = {0, 6, 8, 8, 10, 12, 0, 0};
constexpr int ChildType[4] = {PvNode, CutNode, AllNode, AllNode};
constexpr int MaxPutOff = 64;
// How many of its nodes a thread searches between looks at its path.
constexpr int PathCheckInterval = 256;

inline bool OnSeventhOrEighth(int side, int sq) { return side == White ? sq >= 48 : sq <= 15; }

// The king's flight squares that no enemy piece attacks (seen with the king
// still standing), none of them on a sliding checker's line behind the king.
int CountingEscapes(const Position* p, int side, BitBoard checkers) {
    int king = p->KingSq[side];
    BitBoard enemy = p->Pieces[side ^ 1][0];
    BitBoard escapes = p->AttacksFrom[king] & ~p->Pieces[side][0];
    for (SquareWalk b(checkers & p->Sliders); b;) {
        int sq = b.Next();
        // The king itself shields the squares behind it, so AttacksTo would show them as free
        // although the checker reaches them once the king steps back.
        escapes &= ~RayBeyond[sq][king];
    }
    int count = 0;
    for (SquareWalk walk(escapes); walk;) {
        int sq = walk.Next();
        if (!(p->AttacksTo[sq] & enemy)) count++;
    }
    return count;
}

// The side's pieces that stand alone between their king and an enemy slider.
BitBoard Pinned(const Position* p, int side) {
    int king = p->KingSq[side];
    const BitBoard* enemy = p->Pieces[side ^ 1];
    BitBoard own = p->Pieces[side][0];
    BitBoard pinners = ((enemy[Bishop] | enemy[Queen]) & BishopRays[king]) |
                       ((enemy[Rook] | enemy[Queen]) & RookRays[king]);
    BitBoard pinned = 0;
    for (SquareWalk walk(pinners); walk;) {
        int sq = walk.Next();
        BitBoard between = InBetween[king][sq];
        if (between & enemy[0]) continue;
        BitBoard mine = between & own;
        // Clearing the lowest bit leaves zero only for a single piece; with two in between,
        // neither is pinned.
        if (mine && !(mine & (mine - 1))) pinned |= mine;
    }
    return pinned;
}

// Whether a table result (bound, score) for a node entered with the
// window alpha, beta settles it.
bool Settles(int bound, int score, int alpha, int beta) {
    return bound == TransExact || (bound == TransLower && score >= beta) || (bound == TransUpper && score <= alpha);
}

// Every PathCheckInterval nodes of a thread: whether its iteration, or a
// node on its path of two plies or more, has been finished by another
// thread. The unwinding to the root, or to the node nearest it, then
// begins; a node returns the other's result.
bool PathFinishedElsewhere(SearchData* sd) {
    if (--sd->pathCheckCountdown >= 0) return false;
    sd->pathCheckCountdown = PathCheckInterval;
    if (sd->control->finished.Deepest() >= sd->iteration) {
        sd->unwindPly = 0;
        return true;
    }
    for (int ply = 1; ply < sd->ply; ply++) {
        const PathNode& node = sd->path[ply];
        if (node.depth < 2 * OnePly) continue;
        int score = 0;
        int bound = sd->transTable->SharedResult(node.depth, node.key, ply, &score);
        if (Settles(bound, score, node.alpha, node.beta)) {
            sd->unwindPly = ply;
            sd->unwindScore = score;
            return true;
        }
    }
    return false;
}

// A table's answer recorded with its bound, through the window that gives
// the store that bound.
void StoreTableAnswer(SearchData* sd, int depth, const TableAnswer& answer, bool threat) {
    const int s = answer.score;
    const int alpha = answer.bound == TableUpper ? s : s - 1, beta = answer.bound == TableLower ? s : s + 1;
    sd->transTable->Store(depth, sd->position->HashKey, alpha, beta, 0, s, threat, sd->ply);
}

constexpr int TransBoundOf(TableBound bound) {
    return bound == TableExact ? TransExact : bound == TableLower ? TransLower : TransUpper;
}

// Whether this node is on the path being unwound.
inline bool Unwinding(const SearchData* sd) { return sd->unwindPly <= sd->ply; }

// What a node on the unwinding path returns: the node unwound to, the other
// thread's result; those below it, anything (nobody looks).
int Unwound(SearchData* sd) {
    if (sd->unwindPly < sd->ply) return 0;
    sd->unwindPly = MaxPly;
    return sd->unwindScore;
}

void AddHistory(SearchData* sd, int side, int move, int depth) {
    unsigned& h = sd->history[side][MoveFromTo(move)];
    // Deep results outweigh shallow ones: a depth of two plies (32) adds 1024, four plies add
    // 4096.
    unsigned add = unsigned(depth) * unsigned(depth);
    // Saturates: an ordering value needs no more range than 32 bits give.
    h = h > UINT_MAX - add ? UINT_MAX : h + add;
    sd->historyChanges[side]++;
}

}  // namespace

bool SameClassCapture(int previousTaken, int taken) {
    // Knights and bishops form one class.
    auto pieceClass = [](int code) {
        int type = TypeOf(code);
        return type == Bishop ? Knight : type;
    };
    int a = pieceClass(previousTaken);
    // The range test keeps codes outside pawn to queen, such as an empty square, from matching
    // each other.
    return a >= Pawn && a <= Queen && a == pieceClass(taken);
}

// Must run before the move is made, as it reads both squares. A capturing promotion counts both
// gains; a pawn that reaches the seventh rank gets a flat 3500.
int FutilityGain(const Position* p, int move) {
    int to = MoveTo(move);
    int gain = 0;
    if (move & MoveCapture) gain = PieceValue[TypeOf(p->Board[to])];
    if (move & MovePromoAny)
        gain += PieceValue[PromoType(move)] - PieceValue[Pawn];
    else if (TypeOf(p->Board[MoveFrom(move)]) == Pawn && OnSeventhOrEighth(p->ToMove, to))
        gain += 3500;
    // The pawn taken en passant does not stand on the target square, so the lookup above cannot
    // find it.
    if (move & MoveEnPassant) gain += PieceValue[Pawn];
    return gain;
}

// The side to move must be in check, or there is no checker to find. Replies are counted only
// until a second one turns up; a side with none at all also gets 12.
int CheckExtension(SearchData* sd) {
    const Position* p = sd->position;
    int side = p->ToMove;
    int king = p->KingSq[side];
    BitBoard checkers = p->AttacksTo[king] & p->Pieces[side ^ 1][0];
    int escapes = CountingEscapes(p, side, checkers);

    // Only the king can answer a double check, so captures and blocks are not counted here.
    if (checkers & (checkers - 1)) {
        sd->counts[DoubleCheckCount]++;
        if (escapes > 1) return 4;
        sd->counts[SingleReplyCount]++;
        return 12;
    }

    int checker = FindSquare(checkers);
    int result = 0;
    if (checker != MoveTo(PreviousMove(p))) {
        sd->counts[DiscoveredCheckCount]++;
        result = 4;
    }
    int replies = escapes;
    if (replies > 1) return result;
    BitBoard own = p->Pieces[side][0];
    // The king's own captures are already among the escapes, and a pinned piece cannot leave its
    // line to help.
    BitBoard defenders = own & ~p->Pieces[side][King] & ~Pinned(p, side);
    replies += CountBits(p->AttacksTo[checker] & defenders);
    if (replies > 1) return result;
    if (SetMask[checker] & p->Sliders) {
        BitBoard pawns = defenders & p->Pieces[side][Pawn];
        int behind = side == White ? -8 : 8;
        for (SquareWalk b(InBetween[checker][king]); b;) {
            int sq = b.Next();
            replies += CountBits(p->AttacksTo[sq] & defenders);
            // A pawn one step behind the square can advance onto it.
            int from = sq + behind;
            // A white pawn reaches square 28 from 20, a black one from 36. The range test is
            // needed near the edge: 4 - 8 gives -4, which has no mask.
            if (from >= 0 && from < 64 && (pawns & SetMask[from])) replies++;
            if (replies > 1) return result;
        }
    }
    sd->counts[SingleReplyCount]++;
    return 12;
}

void StoreResult(SearchData* sd, int depth, int move, int score, int alpha, int beta, bool threat) {
    const Position* p = sd->position;
    if (move && MoveIsQuiet(move) && score > alpha) AddHistory(sd, p->ToMove, move, depth);
    sd->transTable->Store(depth, p->HashKey, alpha, beta, move, score, threat, sd->ply);
}

int Search(SearchData* sd, int alpha, int beta, int depth, int nodeType, bool exclusive) {
    EnterPly(sd);
    // Every return leaves the ply, and a PvNode first records its best move
    // for internal iterative deepening. A node that marked itself in the
    // shared table and returns without storing (a stored result gives the
    // mark back) takes its mark away.
    struct Leave {
        SearchData* sd;
        bool pv;
        int depth;
        int bestMove = 0;
        bool marked = false;
        ~Leave() {
            if (marked) sd->transTable->Unmark(depth, sd->position->HashKey);
            if (pv) sd->plyBestMove[sd->ply] = bestMove;
            LeavePly(sd);
        }
    } leave{sd, nodeType == PvNode, depth};
    CountNode(sd, FullNodeCount);
    Position* p = sd->position;
    SearchStatus* st = sd->status;

    if (sd->isMaster && PollSearch(*sd->run)) {
        sd->control->abort = 1;
        return -Infinity;
    }
    if (PathFinishedElsewhere(sd)) return 0;
    sd->path[sd->ply] = {p->HashKey, depth, alpha, beta};
    // The stacks end here; the static score is a sound value for the line.
    if (sd->ply >= MaxPly - 1) return StaticScore(sd);
    if (Repetitions(p, false)) return 0;

    int side = p->ToMove, other = side ^ 1;
    bool inCheck = InCheck(p, side);
    int baseExtension = 0;
    if (inCheck && p->Material[side] > 0) {
        baseExtension = CheckExtension(sd);
        sd->counts[CheckExtensionCount]++;
    }

    sd->counts[TransProbeCount]++;
    bool threat = false;
    int score;
    TransTable& transTable = *sd->transTable;
    switch (transTable.Probe(depth, p->HashKey, sd->ply, exclusive, &st->hashMove, &threat, &score, &leave.marked)) {
        case TransExact:
            sd->counts[TransHitCount]++;
            return score;
        case TransLower:
            if (score >= beta) {
                sd->counts[TransHitCount]++;
                return score;
            }
            break;
        case TransUpper:
            if (score <= alpha) {
                sd->counts[TransHitCount]++;
                return score;
            }
            break;
        case TransShallow:
            break;
        case TransNone:
            threat = !inCheck && MateThreat(p, other);
            break;
        default:
            return BusyScore;
    }
    if (!leave.marked) leave.marked = transTable.Mark(depth, p->HashKey);

    // A table's answer settles the node when its bound allows; otherwise
    // the search goes on, and its result is kept within the bound.
    int tableFloor = -Infinity, tableCeiling = Infinity;
    TableAnswer table;
    const bool tabled = ProbeTables(p, depth, sd->ply, sd->syzygy, &table, sd->control->tables);
    if (tabled) {
        if (Settles(TransBoundOf(table.bound), table.score, alpha, beta)) {
            StoreTableAnswer(sd, depth, table, threat);
            leave.marked = false;
            return table.score;
        }
        (table.bound == TableLower ? tableFloor : tableCeiling) = table.score;
    }
    // The recognizers know less than the tables.
    switch (tabled ? NotRecognized : Recognize(p, &score)) {
        case RecognizedExact:
            return score;
        case RecognizedLower:
            if (score >= beta) return score;
            break;
        case RecognizedUpper:
            if (score <= alpha) return score;
            break;
    }

    // A null move proves no more than the tables allow.
    if (!inCheck && nodeType == CutNode && !threat && tableCeiling >= beta) {
        int reduced = depth - 3 * OnePly;
        MakeNullMove(p);
        score = reduced < 0 ? -Quiesce(sd, -beta, 1 - beta) : -Search(sd, -beta, 1 - beta, reduced, AllNode, false);
        UnmakeNullMove(p);
        if (sd->control->abort) return -Infinity;
        if (Unwinding(sd)) return Unwound(sd);
        if (score >= beta) {
            if (p->NonPawnMaterial[side] >= PieceValue[Queen]) return score;
            int verified = reduced < 0 ? Quiesce(sd, beta - 1, beta) : Search(sd, beta - 1, beta, reduced, VerifyNode, false);
            if (Unwinding(sd)) return Unwound(sd);
            if (verified >= beta) return verified;
            baseExtension += 12;
            sd->counts[ZugzwangCount]++;
        } else if (score <= -MateBound) {
            threat = true;
        }
    }

    int previous = PreviousMove(p);
    bool halving = sd->ply > 2 * sd->iteration;
    bool futility = !inCheck && !threat && -MateBound < alpha && alpha < MateBound;
    int futilityBase = futility ? p->Material[side] - p->Material[other] + sd->eval.positionalMargin : 0;
    if (depth > 2 * OnePly && beta != alpha + 1 && !MoveIsValid(p, st->hashMove)) {
        Search(sd, alpha, beta, depth - 2 * OnePly, PvNode, false);
        if (Unwinding(sd)) return Unwound(sd);
        st->hashMove = sd->plyBestMove[sd->ply + 1];
    }

    const int entryAlpha = alpha;
    const bool wide = beta != alpha + 1;
    int childType = ChildType[nodeType];
    int reSearchType = nodeType == PvNode ? PvNode : AllNode;
    int best = -Infinity;
    int& bestMove = leave.bestMove;
    bool bestIsEstimate = false;
    int putOffMove[MaxPutOff], putOffDepth[MaxPutOff];
    int putOffCount = 0;
    // Where the best move stands among the put-off ones: after the first
    // bestOrder of them in the order of the moves.
    int bestOrder = 0;

    // The put-off pass's search of one move; false when the search stopped
    // or this node is being unwound.
    auto searchPutOff = [&](int move, int newDepth, int* result) {
        MakeMove(p, move);
        int s = -Search(sd, -alpha - 1, -alpha, newDepth, childType, false);
        if (alpha < s && s < beta && !Unwinding(sd)) s = -Search(sd, -beta, -alpha, newDepth, reSearchType, false);
        UnmakeMove(p, move);
        *result = s;
        return !sd->control->abort && !Unwinding(sd);
    };
    // What this node returns when a child's search was cut off.
    auto cutOff = [&] { return sd->control->abort ? best : Unwound(sd); };
    // Steps after a move's score is known; true on a beta cutoff.
    auto settle = [&](int move, int& s, int order) {
        s = std::min(s, tableCeiling);
        if (s >= beta) {
            if (MoveIsQuiet(move)) {
                UpdateKillers(sd, move);
                if (previous && previous != MoveNull) sd->counterMoves[side][MoveFromTo(previous)] = move;
            }
            bestMove = move;
            StoreResult(sd, depth, move, s, entryAlpha, beta, threat);
            leave.marked = false;
            return true;
        }
        if (s > best) {
            best = s;
            bestMove = move;
            bestOrder = order;
            bestIsEstimate = false;
            if (s > alpha) alpha = s;
        }
        childType = CutNode;
        return false;
    };

    while (int move = inCheck ? NextEvasion(sd) : NextMove(sd)) {
        if ((move & MoveCastleAny) && !CastleLegal(p, move)) continue;
        int to = MoveTo(move);
        int extension = baseExtension;
        if ((move & MoveCapture) && (previous & MoveCapture) && to == MoveTo(previous) &&
            SameClassCapture(p->LogTop[-1].Captured, p->Board[to])) {
            extension = baseExtension + RecaptureExtension[TypeOf(p->Board[to])];
            sd->counts[RecaptureCount]++;
        }
        if (TypeOf(p->Board[MoveFrom(move)]) == Pawn && p->NonPawnMaterial[other] <= PieceValue[Queen] &&
            OnSeventhOrEighth(side, to) && PawnIsPassed(to, p, side) && StaticExchange(move, p) >= 0) {
            extension += OnePly;
            sd->counts[PassedPawnCount]++;
        }
        if (halving) extension /= 2;
        int newDepth = depth + extension - OnePly;

        if (futility && newDepth < 2 * OnePly && !GivesCheck(p, move)) {
            int margin = newDepth < 0 ? 0 : newDepth < OnePly ? 3000 : 6000;
            int estimate = futilityBase + FutilityGain(p, move) + margin;
            if (estimate <= alpha) {
                if (newDepth >= OnePly) {
                    newDepth -= OnePly;
                } else {
                    if (estimate > best) {
                        best = estimate;
                        bestMove = move;
                        bestIsEstimate = true;
                    }
                    continue;
                }
            }
        }

        // The child's first memory access, fetched while the move is made.
        uint64_t childKey = KeyAfter(p, move);
        if (newDepth < 0)
            PrefetchEvaluation(sd->eval, childKey, PawnKeyAfter(p, move));
        else
            sd->transTable->Prefetch(childKey);
        MakeMove(p, move);
        if (InCheck(p, side)) {
            UnmakeMove(p, move);
            continue;
        }
        if (p->Material[other] > 0 && InCheck(p, other)) newDepth += halving ? OnePly / 2 : OnePly;

        int s;
        if (newDepth < 0) {
            s = -Quiesce(sd, -beta, -alpha);
        } else if (!bestMove || bestIsEstimate) {
            s = -Search(sd, -beta, -alpha, newDepth, childType, bestMove != 0);
        } else {
            s = -Search(sd, -alpha - 1, -alpha, newDepth, childType, true);
            if (s != -BusyScore && alpha < s && s < beta && !Unwinding(sd))
                s = -Search(sd, -beta, -s, newDepth, reSearchType, true);
        }
        UnmakeMove(p, move);
        if (sd->control->abort || Unwinding(sd)) return cutOff();

        if (s == -BusyScore) {
            if (putOffCount < MaxPutOff) {
                putOffMove[putOffCount] = move;
                putOffDepth[putOffCount++] = newDepth;
                continue;
            }
            // The list is full: search this one now, as the put-off pass would.
            if (!searchPutOff(move, newDepth, &s)) return cutOff();
        }
        if (settle(move, s, putOffCount)) return s;
    }

    while (putOffCount > 0) {
        putOffCount--;
        int move = putOffMove[putOffCount];
        int s;
        if (!searchPutOff(move, putOffDepth[putOffCount], &s)) return cutOff();
        if (settle(move, s, putOffCount)) return s;
        // A put-off move whose search at the best's score failed low on
        // that very score, and that came before the best in the order, is
        // what one thread would have kept: ties go to the first move. When
        // it does reach the score, it becomes the move the table keeps, so
        // that the next iteration's threads go down one thread's line.
        if (wide && s == best && !bestIsEstimate && putOffCount < bestOrder) {
            MakeMove(p, move);
            int atLeast = -Search(sd, -s, 1 - s, putOffDepth[putOffCount], CutNode, false);
            UnmakeMove(p, move);
            if (sd->control->abort || Unwinding(sd)) return cutOff();
            if (atLeast >= s) {
                bestMove = move;
                bestOrder = putOffCount;
            }
        }
    }

    int result = std::clamp(bestMove ? best : inCheck ? -Infinity + sd->ply : 0, tableFloor, tableCeiling);
    if (!bestIsEstimate) {
        StoreResult(sd, depth, bestMove, result, entryAlpha, beta, threat);
        leave.marked = false;
    }
    return result;
}
