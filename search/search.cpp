#include "search/search.h"

#include <algorithm>

#include "base/clock.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/status.h"
#include "search/alphabeta.h"
#include "search/finished.h"
#include "search/movepick.h"
#include "search/quiesce.h"
#include "search/report.h"
#include "search/rootmoves.h"
#include "search/running.h"
#include "search/scores.h"
#include "search/searcher.h"
#include "tablebase/probe.h"

const char SearchVersion[] = "search.cpp 0.8.7b";

namespace {

constexpr int MaxIteration = 62;
constexpr int AspirationWindow = 250;
constexpr int WideningStep = 1500;

// Hundredths of a second since the search began.
unsigned Elapsed(const RunningSearch& run) { return static_cast<unsigned>((ReadMilliseconds() - run.searchStart) / 10); }

// Follows the table's moves from p; step 1 is the reply to the root move.
void ExtendPV(TransTable& table, Position* p, int step, PrincipalVariation& pv) {
    if (pv.length >= MaxPvLength || !HistoryHasRoom(p)) return;
    int move = 0, score;
    bool threat;
    if (table.Probe(0, p->HashKey, step, false, &move, &threat, &score) > TransUpper) return;
    if (Repetitions(p, true) >= 2 || !MoveIsValid(p, move)) return;
    pv.moves[pv.length++] = move;
    if (!LegalAfterMake(p, move)) {
        pv.endsIllegal = true;
        return;
    }
    MakeMove(p, move);
    ExtendPV(table, p, step + 1, pv);
    UnmakeMove(p, move);
}

void BuildLine(TransTable& table, Position* p, int rootMove, PrincipalVariation& pv) {
    pv.moves[0] = rootMove;
    pv.length = 1;
    pv.endsIllegal = false;
    MakeMove(p, rootMove);
    ExtendPV(table, p, 1, pv);
    UnmakeMove(p, rootMove);
}

// The line's reply to its root move becomes the move to ponder on; a reply
// that leaves its own king in check is none, and changes nothing.
void TakePonderMove(const PrincipalVariation& pv, int* ponderMove) {
    if (pv.length > 2 || (pv.length == 2 && !pv.endsIllegal)) *ponderMove = pv.moves[1];
}

// The master's record of a line found at depth: its principal variation
// from the table, its score, and for the best line the move to ponder on.
void RecordLine(RunningSearch& run, Position* p, int line, int move, int score, int depth) {
    PrincipalVariation& pv = run.result.lines[line];
    BuildLine(run.request.searcher->transTable, p, move, pv);
    if (line == 0) TakePonderMove(pv, &run.result.ponderMove);
    pv.score = run.ShownScore(score);
    pv.depth = depth;
}

// Moves the root move at from to index to, those between down by one.
void BringForward(int* moves, long long* counts, int from, int to) {
    std::rotate(moves + to, moves + from, moves + from + 1);
    std::rotate(counts + to, counts + from, counts + from + 1);
}

// The best move has changed: the move to ponder on is no longer known, and
// the time of the change is kept (seconds since the search began).
void BestMoveChanged(RunningSearch& run) {
    run.result.ponderMove = 0;
    run.result.bestMoveTime = static_cast<int>((ReadMilliseconds() - run.searchStart) / 1000);
}

// Puts the lines in score order, best first, equal scores as they stand;
// the master's line records (in lines) go with them. True when line 1 changed.
bool OrderLines(int lines, int* moves, long long* counts, int* scores, PrincipalVariation* records) {
    const int bestMove = moves[0];
    for (int i = 1; i < lines; i++)
        for (int j = i; j > 0 && scores[j] > scores[j - 1]; j--) {
            std::swap(moves[j], moves[j - 1]);
            std::swap(counts[j], counts[j - 1]);
            std::swap(scores[j], scores[j - 1]);
            if (records) std::swap(records[j], records[j - 1]);
        }
    return moves[0] != bestMove;
}

SearchStatistics Statistics(const RunningSearch& run) {
    SearchStatistics s{};
    const SearchControl& control = run.control;
    s.nodes = control.Nodes();
    s.quiesceNodes = control.totals[QuiesceNodeCount];
    s.time = run.Elapsed();
    const SearchCounter kinds[7] = {CheckExtensionCount, DoubleCheckCount, DiscoveredCheckCount, SingleReplyCount,
                                    RecaptureCount,      PassedPawnCount,  ZugzwangCount};
    for (int k = 0; k < 7; k++) s.extensions[k] = control.totals[kinds[k]];
    s.transHits = control.totals[TransHitCount];
    s.transProbes = control.totals[TransProbeCount];
    const Searcher& searcher = *run.request.searcher;
    s.pawnHits = searcher.evalCaches.pawns.hits;
    s.pawnProbes = searcher.evalCaches.pawns.probes;
    s.evalHits = searcher.evalCaches.evaluations.hits;
    s.evalProbes = searcher.evalCaches.evaluations.probes;
    s.tbHits = control.tables.hits;
    s.tbProbes = control.tables.probes;
    s.transEntries = searcher.transTable.Entries();
    s.transUsed = searcher.transTable.Used();
    return s;
}

}  // namespace

int TableReply(TransTable& table, Position* p, int rootMove) {
    PrincipalVariation pv;
    BuildLine(table, p, rootMove, pv);
    int reply = 0;
    TakePonderMove(pv, &reply);
    return reply;
}

void SortRootMoves(int count, int* moves, long long* counts) {
    for (int i = 1; i < count - 1; i++) {
        int best = i;
        for (int j = i + 1; j < count; j++)
            if (counts[j] > counts[best]) best = j;
        if (best != i) {
            std::swap(moves[i], moves[best]);
            std::swap(counts[i], counts[best]);
        }
    }
}

int RootSearch(SearchData* sd) {
    Position* p = sd->position;
    RunningSearch& run = *sd->run;
    const SearchRequest& request = run.request;
    TimeManager& time = run.time;
    const bool master = sd->isMaster;
    const int side = p->ToMove;
    sd->ply = 0;
    SearchControl& control = run.control;
    Searcher& searcher = *request.searcher;
    // Only the master resets what all threads share; it starts last.
    if (master) {
        run.nextPoll = 0;
        EvalCaches& caches = searcher.evalCaches;
        caches.pawns.hits = 0;
        caches.pawns.probes = 0;
        caches.evaluations.hits = 0;
        caches.evaluations.probes = 0;
        run.showThinking = time.Mode() == ModeAnalyze || (request.reporter && request.reporter->linesFromStart);
    }
    const SearchReporter* reporter = master ? request.reporter : nullptr;
    int moves[MaxMoves];
    long long counts[MaxMoves] = {};
    const int count = sd->rootMoveCount = GenRootMoves(p, request, moves);
    // Line k is moves[k], the best of moves[k..] with scores[k]; line 0 is
    // the usual search, and only it steers the move to play and the clock.
    const int lines = SearchLines(request, count);
    // The master's records of the lines, in run's result.
    PrincipalVariation* records = master ? run.result.lines.data() : nullptr;
    int scores[MaxSearchLines];
    std::fill(scores, scores + std::max(lines, 1), p->Material[side] - p->Material[side ^ 1]);
    int& estimate = scores[0];
    // The master reports on a root position of its own: p changes as it searches.
    Position* root = reporter ? CopyPosition(p) : nullptr;
    auto report = [&](int line, int depth, int score, ScoreBound bound, const int* pv, int length, bool endsIllegal) {
        // The line's node count includes what this thread has not yet added to the totals.
        FlushCounts(sd);
        reporter->Line({root, depth, run.ShownScore(score), bound, Elapsed(run), control.Nodes(), pv, length, endsIllegal,
                        sd->selDepth, lines > 1 ? line + 1 : 0, control.tables.hits, searcher.transTable.Permill()});
    };
    auto reportLine = [&](int line, int depth, int score) {
        const PrincipalVariation& pv = records[line];
        report(line, depth, score, BoundExact, pv.moves, pv.length, pv.endsIllegal);
    };

    if (count && MoveIsQuiet(moves[0])) UpdateKillers(sd, moves[0]);
    int lastMate = 0;
    FinishedIteration finished;
    // The master's: the best line's first move failed low in this iteration.
    bool rootFailLow = false;

    for (int n = 1;; n++) {
        sd->iteration = n;
        sd->selDepth = 0;
        const long long iterationStart = ReadMilliseconds();
        bool smooth = true;
        // Stopped, or the iteration finished by another thread.
        auto interrupted = [&] { return control.abort || sd->unwindPly == 0; };
        // Searches moves[line..] for the line's move and score; false when stopped.
        auto searchLine = [&](int line) {
            const bool best = line == 0;
            int alpha = scores[line] - AspirationWindow, beta = scores[line] + AspirationWindow;
            bool first = true;
            bool stopped = false;
            for (int i = line; i < count && !stopped; i++) {
                if (control.finished.Deepest() >= n) {
                    sd->unwindPly = 0;
                    return false;
                }
                sd->rootMoveIndex = i;
                int move = moves[i];
                int depth = (n - 2) * OnePly;
                long long before = sd->counts[FullNodeCount];
                if (root && run.showThinking) reporter->Progress(root, n, Elapsed(run), i + 1, count, move);

                MakeMove(p, move);
                if (InCheck(p, p->ToMove)) depth += OnePly;
                auto searchMove = [&](int a, int b, int type) {
                    return depth >= 0 ? -Search(sd, -b, -a, depth, type, false) : -Quiesce(sd, -b, -a);
                };
                // Widens the window upward until the score fits; false if stopped.
                auto failHigh = [&](int& score) {
                    if (best) smooth = false;
                    if (root && run.showThinking) report(line, n, score, BoundLower, &move, 1, false);
                    int s = searchMove(score, score + WideningStep, PvNode);
                    if (interrupted()) return false;
                    if (s >= score + WideningStep) {
                        s = searchMove(s, Infinity, PvNode);
                        if (interrupted()) return false;
                    }
                    score = s;
                    return true;
                };

                int score = searchMove(alpha, beta, first ? PvNode : CutNode);
                bool established = false;
                int slot = i;  // where the move stands in the list afterwards
                if (interrupted()) {
                    stopped = true;
                } else if (first) {
                    if (score <= alpha) {
                        if (best) smooth = false;
                        if (root && run.showThinking) report(line, n, score, BoundUpper, &move, 1, false);
                        if (master && best) rootFailLow = true;
                        int s = searchMove(score - WideningStep, score, PvNode);
                        if (!interrupted() && s <= score - WideningStep) s = searchMove(-Infinity, s, PvNode);
                        stopped = interrupted();
                        score = s;
                    } else if (score >= beta) {
                        stopped = !failHigh(score);
                    }
                    established = !stopped;
                } else if (score >= beta) {
                    // A new best move of the line: to its front, the others down by one.
                    BringForward(moves, counts, i, line);
                    slot = line;
                    if (best && MoveIsQuiet(move)) UpdateKillers(sd, move);
                    if (master && best) BestMoveChanged(run);
                    first = true;
                    stopped = !failHigh(score);
                    established = !stopped;
                }
                UnmakeMove(p, move);
                if (stopped) break;
                counts[slot] = sd->counts[FullNodeCount] - before;
                if (established) {
                    scores[line] = score;
                    if (master) {
                        RecordLine(run, p, line, moves[line], score, n);
                        if (root && run.showThinking) reportLine(line, n, score);
                    }
                    alpha = score;
                    beta = score + 1;
                    first = false;
                }
                if (master && i == 0 && !rootFailLow && time.StopAfterFirstMove(ReadMilliseconds(), n)) {
                    control.abort = 1;
                    stopped = true;
                }
            }
            return !stopped;
        };
        bool stopped = false;
        for (int line = 0; line < lines && !stopped; line++) stopped = !searchLine(line);
        if (stopped) {
            if (control.abort || sd->unwindPly != 0) break;
            // Another thread has finished this iteration (or a later one):
            // its lines are this thread's, their moves to the front of its
            // own order, and the search goes on from there.
            sd->unwindPly = MaxPly;
            control.finished.Read(&finished);
            sd->iteration = n = finished.iteration;
            if (master && finished.moves[0] != moves[0]) BestMoveChanged(run);
            for (int line = 0; line < lines; line++) {
                int* at = std::find(moves + line, moves + count, finished.moves[line]);
                if (at != moves + count) BringForward(moves, counts, int(at - moves), line);
                scores[line] = finished.scores[line];
                if (master) RecordLine(run, p, line, moves[line], scores[line], n);
            }
            smooth = smooth && finished.smooth;
        }
        if (lines > 1 && OrderLines(lines, moves, counts, scores, records) && master) {
            BestMoveChanged(run);
            TakePonderMove(records[0], &run.result.ponderMove);
        }
        finished.iteration = n;
        std::copy(moves, moves + lines, finished.moves);
        std::copy(scores, scores + lines, finished.scores);
        finished.smooth = smooth;
        control.finished.Offer(finished);

        if (root && (run.showThinking || (n > 3 && IsMateScore(estimate)))) {
            if (lines > 1)
                for (int line = 0; line < lines; line++) reportLine(line, n, scores[line]);
            else
                reportLine(0, n, estimate);
        }
        if (time.MateEnds(n, estimate, &lastMate, master)) break;
        // The lines keep their order; the moves after them go by node count.
        const int kept = std::max(lines - 1, 0);
        SortRootMoves(count - kept, moves + kept, counts + kept);
        rootFailLow = false;
        const long long now = ReadMilliseconds();
        if (master) {
            run.currentTime = now;
            if (n > 3) {
                double seconds = (now - run.searchStart) / 1000.0;
                searcher.pollInterval = seconds > 0 ? static_cast<int>(control.Nodes() / seconds * 0.1) : 1000;
            }
        }
        // A budget is weighed against the exact count: the totals lag by
        // up to 1024 nodes a thread unless a line was just reported.
        if (request.limits.iterationNodes > 0) FlushCounts(sd);
        if (time.LimitReached(n, control.Nodes())) break;
        // The master's time rules end the helpers' search too.
        if (master && !time.StartIteration(n, now, iterationStart, smooth)) {
            control.abort = 1;
            break;
        }
        if (n + 1 > MaxIteration) break;
    }

    FlushCounts(sd);
    sd->bestMove = count ? moves[0] : 0;
    if (master) {
        // The statistics show at least a hundredth of a second.
        if (run.currentTime - run.searchStart < 10) run.searchStart = run.currentTime - 10;
        run.result.statistics = Statistics(run);
        if (root) {
            reporter->Finished(run.result.statistics);
            FreePosition(root);
        }
    } else {
        FreePosition(p);
        FreeSearchData(sd);
    }
    return 0;
}
