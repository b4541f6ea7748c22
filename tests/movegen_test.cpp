/*
 * Checks the move generators and the predicates that judge a single move: legality, castling,
 * checks and passed pawns. Most tests set up a position from text, build or generate move words,
 * and compare them as words or as coordinate text. Where order is part of the expectation the
 * lists are compared as they come; the check lists are sorted first. The generator of quiet checks
 * is also held against the legal moves filtered by GivesCheck, so two separate ways must agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/movegen.h"
#include "board_fixture.h"

namespace {

// Keeps the order of the list, so tests can compare order as well as content, and a failure prints
// readable moves.
std::vector<std::string> Texts(const int* moves, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) texts.push_back(MoveToText(moves[i]));
    return texts;
}

std::vector<std::string> Legal(Position* p) {
    int moves[MaxMoves];
    return Texts(moves, GenLegal(p, moves));
}

TEST(MoveGen, InitialPositionOrder) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    std::vector<std::string> expected;
    // Pawns come first, from the a-file to the h-file with the single step before the double, then
    // the knights: 16 + 4 = 20 moves.
    for (char f = 'a'; f <= 'h'; f++) {
        expected.push_back(std::string{f, '2', f, '3'});
        expected.push_back(std::string{f, '2', f, '4'});
    }
    for (const char* m : {"b1a3", "b1c3", "g1f3", "g1h3"}) expected.push_back(m);
    EXPECT_EQ(Legal(p.get()), expected);
}

TEST(MoveGen, PromotionsComeAsFourWordsCapturesFirst) {
    PositionPtr p = Fen("3r3k/4P3/8/8/8/8/8/K7 w - -");
    std::vector<std::string> moves = Legal(p.get());
    // Two targets with four pieces each make eight promotions, ahead of the king's moves. The
    // capture on d8 precedes the push to e8, each in the order Q, N, R, B.
    std::vector<std::string> first(moves.begin(), moves.begin() + 8);
    EXPECT_EQ(first, (std::vector<std::string>{"e7d8Q", "e7d8N", "e7d8R", "e7d8B", "e7e8Q", "e7e8N", "e7e8R",
                                               "e7e8B"}));
}

TEST(MoveGen, EnPassantCarriesItsOwnFlagOnly) {
    PositionPtr p = Fen("4k3/4p3/8/3P4/8/8/8/4K3 b - -");
    // The double push has to be played, as it is what sets the en-passant square e6.
    ASSERT_TRUE(Play(p.get(), {"e5"}));
    int moves[8];
    ASSERT_EQ(GenEnPassant(p.get(), moves), 1);
    // Comparing the whole word shows that MoveCapture is not set: code that looks for captures has
    // to test the en-passant flag as well.
    EXPECT_EQ(moves[0], MakeMoveWord(Sq("d5"), Sq("e6"), MoveEnPassant));
}

TEST(MoveGen, CastleLegality) {
    struct Case {
        const char* fen;
        int move;
        bool legal;
    };
    // The king may not start on, cross or reach an attacked square. An attack on b1 does no harm
    // to long castling, since only the rook passes there.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CastleLongWord[White], true},
        {"r2rk2r/8/8/8/8/8/8/R3K2R w KQkq -", CastleLongWord[White], false},   // d1 attacked
        {"rr2k2r/8/8/8/8/8/8/R3K2R w KQkq -", CastleLongWord[White], true},    // only b1 attacked
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", CastleShortWord[White], false},  // g1 occupied
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", CastleShortWord[White], false},    // no right
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq -", CastleShortWord[White], false}, // in check
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq -", CastleLongWord[White], false},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CastleShortWord[Black], true},
    };
    // The temporary position lives until the end of the full expression, so the pointer stays
    // valid during the call.
    for (const Case& c : cases) EXPECT_EQ(CastleLegal(Fen(c.fen).get(), c.move), c.legal) << c.fen;
}

TEST(MoveGen, MoveIsValidRejectsWordsThatDoNotFit) {
    PositionPtr p = Fen("4k3/1P6/8/8/8/8/8/1N2K3 w - -");
    EXPECT_FALSE(MoveIsValid(p.get(), 0));
    EXPECT_FALSE(MoveIsValid(p.get(), MoveNull));
    // The squares fit a knight move, but the flag belongs to pawns; the same word without it is
    // accepted next.
    EXPECT_FALSE(MoveIsValid(p.get(), MakeMoveWord(Sq("b1"), Sq("c3"), MoveDoublePush)));
    EXPECT_TRUE(MoveIsValid(p.get(), MakeMoveWord(Sq("b1"), Sq("c3"))));
    // A pawn reaching the last rank must name its new piece, and the word for any other pawn move
    // is refused there.
    EXPECT_FALSE(MoveIsValid(p.get(), MakeMoveWord(Sq("b7"), Sq("b8"))));
    EXPECT_TRUE(MoveIsValid(p.get(), MakeMoveWord(Sq("b7"), Sq("b8"), MovePromoQueen)));
    EXPECT_FALSE(MoveIsValid(p.get(), MakeMoveWord(Sq("b1"), Sq("d2"), MoveCapture)));  // d2 empty
    EXPECT_FALSE(MoveIsValid(p.get(), MakeMoveWord(Sq("e8"), Sq("d8"))));               // not ours
    // A capture word of another piece type onto the last rank is no pawn move.
    PositionPtr q = Fen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    // There is a rook to take on a8, so only the absent promotion makes this word invalid.
    EXPECT_FALSE(MoveIsValid(q.get(), MakeMoveWord(Sq("b7"), Sq("a8"), MoveCapture)));
    EXPECT_TRUE(MoveIsValid(q.get(), MakeMoveWord(Sq("b7"), Sq("a8"), MoveCapture | MovePromoRook)));
}

TEST(MoveGen, GivesCheckDirectAndDiscovered) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool check;
    };
    // The pawn cases come in pairs: h4-h3 checks a king on g2 and not one on a3. In the third case
    // the bishop stays on the queen's line and gives the check itself from e5.
    const Case cases[] = {
        {"7k/8/8/8/8/2R5/8/B3K3 w - -", "c3", "c6", true},     // rook uncovers the bishop
        {"4k3/8/8/8/8/8/8/4KR2 w - -", "f1", "f8", true},       // rook along the back rank
        {"7k/8/8/8/3B4/8/1Q6/4K3 w - -", "d4", "e5", true},     // bishop moves along the queen's line
        {"8/8/8/8/8/p7/6K1/k7 b - -", "a3", "a2", false},       // pawn push far from the king
        {"8/8/8/8/7p/8/6K1/k7 b - -", "h4", "h3", true},        // pawn on h3 attacks g2
        {"8/8/8/8/7p/K7/8/k7 b - -", "h4", "h3", false},
        {"4k3/8/8/8/8/8/4N3/4K3 w - -", "e2", "f4", false},
    };
    for (const Case& c : cases) {
        PositionPtr p = Fen(c.fen);
        // GivesCheck is asked before the move is made, so it must allow for the square being
        // vacated as well as the one being reached.
        EXPECT_EQ(GivesCheck(p.get(), MakeMoveWord(Sq(c.from), Sq(c.to))), c.check) << c.fen;
    }
}

TEST(MoveGen, GenChecksListsDirectAndDiscoveredQuietChecks) {
    // The knight checks from d6 and f6 and uncovers the rook from anywhere.
    PositionPtr p = Fen("4k3/8/8/8/4N3/8/8/4R1K1 w - -");
    int moves[MaxMoves];
    std::vector<std::string> checks = Texts(moves, GenChecks(moves, p.get()));
    // The order in which checks are generated is not part of this test.
    std::sort(checks.begin(), checks.end());
    EXPECT_EQ(checks, (std::vector<std::string>{"e4c3", "e4c5", "e4d2", "e4d6", "e4f2", "e4f6", "e4g3", "e4g5"}));
    // The same set as the quiet legal moves that GivesCheck accepts.
    int legal[MaxMoves];
    int count = GenLegal(p.get(), legal);
    std::vector<std::string> quietChecks;
    // Captures are left out because GenChecks lists quiet moves only.
    for (int i = 0; i < count; i++)
        if (MoveIsQuiet(legal[i]) && GivesCheck(p.get(), legal[i])) quietChecks.push_back(MoveToText(legal[i]));
    std::sort(quietChecks.begin(), quietChecks.end());
    EXPECT_EQ(checks, quietChecks);
}

TEST(MoveGen, NoLegalMoveInMateOrStalemate) {
    // A null list is accepted and the count still returned, even in the third position, where Kg8
    // is the only move: g7 and h7 are covered by the white king.
    EXPECT_EQ(GenLegal(Fen("7k/5Q2/6K1/8/8/8/8/8 b - -").get(), nullptr), 0);   // stalemate
    EXPECT_EQ(GenLegal(Fen("7k/6Q1/6K1/8/8/8/8/8 b - -").get(), nullptr), 0);   // mate
    EXPECT_EQ(GenLegal(Fen("7k/8/6K1/8/8/8/8/8 b - -").get(), nullptr), 1);
}

TEST(MoveGen, PawnIsPassed) {
    PositionPtr p = Fen("4k3/8/3p4/8/4P3/8/P7/4K3 w - -");
    EXPECT_FALSE(PawnIsPassed(Sq("e4"), p.get(), White));  // d6 pawn guards e5
    // Black has no pawn on the a-file or b-file that could block or take it.
    EXPECT_TRUE(PawnIsPassed(Sq("a2"), p.get(), White));
    // Seen from Black, the pawn on e4 guards d5, the square in front of d6.
    EXPECT_FALSE(PawnIsPassed(Sq("d6"), p.get(), Black));
}

}  // namespace
