// The search record and the staged move pickers: order of the stages,
// no move twice, no move missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "random_games.h"
#include "eval/score.h"
#include "search/alphabeta.h"
#include "search/exchange.h"
#include "search/movepick.h"
#include "search/scores.h"
#include "search/transposition.h"

namespace {

struct Picker {
    Position* p;
    TransTable table;  // what a cutoff below writes to
    SearchData* sd;
    // The record at ply 2, as inside a search.
    explicit Picker(Position* position) : p(position), sd(NewSearchData(position, nullptr, Evaluator{}, &table)) {
        EnterPly(sd);
        EnterPly(sd);
    }
    ~Picker() { FreeSearchData(sd); }
    int Word(const char* san) {
        int move = ParseSAN(san, p);
        EXPECT_NE(move, 0) << san;
        return move;
    }
    std::vector<int> All(bool evasion) {
        std::vector<int> moves;
        while (int m = evasion ? NextEvasion(sd) : NextMove(sd)) moves.push_back(m);
        return moves;
    }
    std::vector<std::string> AllSAN() {
        std::vector<std::string> text;
        for (int m : All(false)) text.push_back(MoveToSAN(p, m));
        return text;
    }
};

// As a set this has no order and no repeats. Tests therefore compare its size with that of the
// picked vector as well, since a move picked twice would vanish in a set comparison.
std::set<int> PseudoLegal(const Position* p) {
    int list[MaxMoves];
    int n = GenPseudoLegal(list, p);
    return {list, list + n};
}

}  // namespace

TEST(SearchDataTest, NewRecordIsZeroedAndAtPlyZero) {
    Position* p = NewPosition("4k3/8/8/8/8/8/8/4K3 w - -");
    SearchData* sd = NewSearchData(p, nullptr, Evaluator{}, nullptr);
    EXPECT_EQ(sd->position, p);
    EXPECT_EQ(sd->status, sd->statusStack);
    EXPECT_EQ(sd->killers, sd->killerStack);
    EXPECT_EQ(sd->ply, 0);
    EXPECT_FALSE(sd->isMaster);
    EXPECT_EQ(sd->history[1][4095], 0u);
    EXPECT_EQ(sd->moveHeap[HeapSize - 1], 0);
    EnterPly(sd);
    EXPECT_EQ(sd->ply, 1);
    EXPECT_EQ(sd->status, sd->statusStack + 1);
    LeavePly(sd);
    EXPECT_EQ(sd->killers, sd->killerStack);
    FreeSearchData(sd);
    FreePosition(p);
}

// Each stage gets one recognisable move. Nxe5 wins an undefended pawn and so follows the hash
// move, while Qxd5 loses the queen to the c6 pawn and waits until the killers and the counter move
// are through. Nd4 then leads the quiet moves.
TEST(MovePickerTest, StagesComeInTheirOrder) {
    Position* p = NewPosition("5k2/8/2p5/3pp3/8/3Q1N2/8/4K3 b - -");
    // Played rather than set up in the FEN, because the counter move is looked up by the from and
    // to squares of the previous move.
    MakeMove(p, ParseSAN("Ke8", p));
    Picker pick(p);
    SearchData* sd = pick.sd;
    sd->status->hashMove = pick.Word("Kd2");
    sd->killers->killer1 = pick.Word("Kf2");
    sd->killers->killer2 = pick.Word("Ke2");
    sd->counterMoves[White][MoveFromTo(PreviousMove(p))] = pick.Word("Qb1");
    sd->killerStack[0].killer1 = pick.Word("Kf2");  // already tried: the second one counts
    sd->killerStack[0].killer2 = pick.Word("Qa6");
    // The other quiet moves have history 0, so 100 is enough to bring this one first.
    sd->history[White][MoveFromTo(pick.Word("Nd4"))] = 100;
    std::vector<std::string> order = pick.AllSAN();
    std::vector<std::string> expected = {"Kd2", "Nxe5", "Kf2", "Ke2", "Qb1", "Qa6", "Qxd5", "Nd4"};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + expected.size()), expected);
    // Only the first eight moves have a fixed order. For the rest it is enough that none is
    // missing and none comes twice, though several were offered by more than one stage.
    EXPECT_EQ(order.size(), PseudoLegal(p).size());
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size());
    FreePosition(p);
}

TEST(MovePickerTest, InvalidHashMoveIsDroppedAndNoCounterAfterANullMove) {
    Position* p = NewPosition("4k3/8/8/8/8/8/4P3/4K1N1 b - -");
    MakeNullMove(p);
    Picker pick(p);
    SearchData* sd = pick.sd;
    sd->status->hashMove = MakeMoveWord(12, 36);  // e2e5: no such move
    // A playable move is planted under the null move's index, so a picker that looked there would
    // find it and set counterTried. Nf3 must still come once, as an ordinary quiet move.
    sd->counterMoves[White][MoveFromTo(MoveNull)] = pick.Word("Nf3");
    std::vector<int> moves = pick.All(false);
    EXPECT_EQ(sd->status->hashMove, 0);
    EXPECT_EQ(sd->status->counterTried, 0);
    EXPECT_EQ(sd->status->oldKillerTried, 0);
    EXPECT_EQ(std::set<int>(moves.begin(), moves.end()), PseudoLegal(p));
    EXPECT_EQ(moves.size(), PseudoLegal(p).size());
    FreePosition(p);
}

TEST(MovePickerTest, OldKillersNeedTwoPliesAbove) {
    Position* p = NewPosition("4k3/8/8/8/8/8/4P3/4K1N1 w - -");
    SearchData* sd = NewSearchData(p, nullptr, Evaluator{}, nullptr);
    EnterPly(sd);
    sd->killerStack[0].killer1 = ParseSAN("Nf3", p);
    sd->killerStack[1].killer1 = ParseSAN("Nh3", p);
    while (NextMove(sd)) {
    }
    EXPECT_EQ(sd->status->oldKillerTried, 0);
    FreeSearchData(sd);
    FreePosition(p);
}

TEST(MovePickerTest, KillersKeepTheMoreSuccessfulFirst) {
    Position* p = NewPosition("4k3/8/8/8/8/8/8/4K3 w - -");
    SearchData* sd = NewSearchData(p, nullptr, Evaluator{}, nullptr);
    const int a = 0x101, b = 0x202, c = 0x303;
    UpdateKillers(sd, a);
    UpdateKillers(sd, b);
    EXPECT_EQ(sd->killers->killer1, a);
    EXPECT_EQ(sd->killers->killer2, b);
    UpdateKillers(sd, b);  // b now has 2 cutoffs against a's 1
    EXPECT_EQ(sd->killers->killer1, b);
    EXPECT_EQ(sd->killers->count1, 2);
    EXPECT_EQ(sd->killers->killer2, a);
    UpdateKillers(sd, c);  // a new killer takes the second slot
    EXPECT_EQ(sd->killers->killer1, b);
    EXPECT_EQ(sd->killers->killer2, c);
    EXPECT_EQ(sd->killers->count2, 1);
    FreeSearchData(sd);
    FreePosition(p);
}

// The quiet stage keeps the history values it read; a cutoff below (here
// StoreResult, as a child search would) must make it read them again, so
// every quiet pick has the highest history of the quiet moves still to come.
TEST(MovePickerTest, QuietMovesComeBestHistoryFirstWhileTheHistoryChanges) {
    Position* p = NewPosition("r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq -");
    Picker pick(p);
    SearchData* sd = pick.sd;
    unsigned* history = sd->history[White];
    std::set<int> remaining;
    for (int move : PseudoLegal(p))
        if (MoveIsQuiet(move)) remaining.insert(move);
    int k = 0;
    // Gives the values 0, 10 and 20 in turn. Moves with equal history may come in either order,
    // since the check below compares values and not moves.
    for (int move : remaining) history[MoveFromTo(move)] = (k++ % 3) * 10;  // ties on purpose
    int picks = 0;
    while (int move = NextMove(sd)) {
        if (!MoveIsQuiet(move)) continue;
        // Taken before the picked move is erased, so the maximum includes that move and equality
        // means nothing better was left waiting.
        unsigned highest = 0;
        for (int other : remaining) highest = std::max(highest, history[MoveFromTo(other)]);
        EXPECT_EQ(history[MoveFromTo(move)], highest) << MoveToSAN(p, move);
        remaining.erase(move);
        // Now and then a cutoff below lifts one of the moves still to come.
        if (++picks % 3 == 0 && !remaining.empty()) StoreResult(sd, 40, *remaining.begin(), 1, 0, 1, false);
    }
    EXPECT_TRUE(remaining.empty());
    // At least 21 picks mean that the history was changed at least six times with quiet moves
    // still to come; a short list would hardly test the rereading.
    EXPECT_GT(picks, 20);
    FreePosition(p);
}

TEST(MovePickerTest, EvasionsIncludeUselessPawnAdvances) {
    Position* p = NewPosition("4k3/8/8/8/8/8/P7/r3K3 w - -");
    Picker pick(p);
    std::vector<int> moves = pick.All(true);
    // Squares 8 and 16 are a2 and a3. The advance neither blocks nor captures the rook checking
    // along the first rank, so evasions can be illegal and the caller has to test them.
    EXPECT_NE(std::find(moves.begin(), moves.end(), MakeMoveWord(8, 16)), moves.end());
    FreePosition(p);
}

// Over many positions: NextMove gives exactly the pseudo-legal moves once
// each, NextEvasion every legal move once, whatever the hash move and
// killers hold.
TEST(MovePickerTest, PickersMissNothingAndRepeatNothing) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    std::vector<int> pool;  // quiet moves of other positions, as stale killers
    for (uint64_t seed = 1; seed <= 40; seed++) {
        RandomGame(seed, 120, [&](Position* p, int played) {
            if (MoveIsQuiet(played)) pool.push_back(played);
            // any() takes a remainder by the pool's size, which must not be zero.
            if (pool.empty()) return;
            Picker pick(p);
            SearchData* sd = pick.sd;
            auto any = [&] { return pool[random() % pool.size()]; };
            sd->status->hashMove = random() % 2 ? any() : played;
            sd->killers->killer1 = any();
            sd->killers->killer2 = any();
            sd->killerStack[0].killer1 = any();
            sd->killerStack[0].killer2 = any();
            if (PreviousMove(p)) sd->counterMoves[p->ToMove][MoveFromTo(PreviousMove(p))] = any();
            bool inCheck = InCheck(p, p->ToMove);
            std::vector<int> moves = pick.All(inCheck);
            std::set<int> unique(moves.begin(), moves.end());
            // ASSERT leaves only this lambda, so the game goes on to its next position after a
            // failure.
            ASSERT_EQ(unique.size(), moves.size()) << "seed " << seed;
            if (!inCheck) {
                ASSERT_EQ(unique, PseudoLegal(p)) << "seed " << seed;
            } else {
                int legal[MaxMoves];
                int n = GenLegal(p, legal);
                // Only inclusion is asked for here: the evasion picker may also give moves that
                // leave the king in check.
                for (int i = 0; i < n; i++) ASSERT_TRUE(unique.count(legal[i])) << "seed " << seed;
            }
        });
    }
}

// The quiescence picker: queen promotions and captures that do not lose
// material, by victim value, cheaper victims cut by the delta rule.
TEST(MovePickerTest, QuiescenceCapturesAreTheNonLosingOnes) {
    for (uint64_t seed = 1; seed <= 30; seed++) {
        RandomGame(seed, 120, [&](Position* p, int) {
            Picker pick(p);
            // With alpha at -Infinity the delta rule cuts nothing, which leaves the exchange test
            // alone to decide.
            std::set<int> picked;
            while (int m = NextCapture(pick.sd, -Infinity)) picked.insert(m);
            std::set<int> expected;
            int s = p->ToMove;
            for (int m : PseudoLegal(p)) {
                bool promoting = (m & MovePromoAny) != 0;
                if (promoting && !(m & MovePromoQueen)) continue;
                if (!promoting && !(m & MoveCapture)) continue;
                if (!promoting && abs(p->Board[MoveFrom(m)]) == Pawn && RankOf(MoveFrom(m)) == (s == White ? 6 : 1))
                    continue;
                // Even trades count as not losing. Queen promotions pass through the same test, so
                // one that simply gives the new queen away is left out.
                if (StaticExchange(m, p) >= 0) expected.insert(m);
            }
            ASSERT_EQ(picked, expected) << "seed " << seed;
        });
    }
}

TEST(MovePickerTest, QuiescenceDeltaRuleDropsCheapVictims) {
    Position* p = NewPosition("4k3/8/8/8/8/1q3p2/4P3/3QK3 w - -");
    auto captures = [p](int alpha) {
        Picker pick(p);
        pick.sd->eval.positionalMargin = 2000;
        std::vector<std::string> text;
        while (int m = NextCapture(pick.sd, alpha)) text.push_back(MoveToSAN(p, m));
        return text;
    };
    EXPECT_EQ(captures(-Infinity), (std::vector<std::string>{"Qxb3", "exf3"}));
    // Material is even: a pawn cannot lift the score to 4.000, a queen can.
    EXPECT_EQ(captures(4000), (std::vector<std::string>{"Qxb3"}));
    EXPECT_EQ(captures(13000), (std::vector<std::string>{}));
    FreePosition(p);
}
