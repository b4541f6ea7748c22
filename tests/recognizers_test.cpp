/*
 * Checks the endgame recognizers on small hand-made positions and then checks the tables that
 * select them. Most tests hand a list of positions to one helper, which calls Recognize and
 * compares both the returned code and the score it writes. The last test leaves positions aside
 * and walks through the pairs of material signatures, comparing RecognizerMask and RecognizerTable
 * with an explicit list. The tests share those global tables, so InitRecognizers has to run before
 * the first of them.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "eval/recognizers.h"
#include "eval_fixtures.h"

namespace {

// GoogleTest calls SetUpTestSuite once, before the first test of the suite, so the tables are
// built a single time and the tests must leave them unchanged.
class Recognizers : public testing::Test {
protected:
    static void SetUpTestSuite() { InitRecognizers(); }
};

// One position with its expected result. Scores are from the side to move: the same two white
// bishops give a lower bound of 8500 with White to move and an upper bound of -8500 with Black to
// move.
struct RecognizerCase {
    const char* fen;
    int code;
    int score;  // ignored for NotRecognized
    const char* why;
};

// Uses EXPECT rather than ASSERT, so one failing position does not hide the results of those after
// it; the reason and the FEN identify it in the output.
void ExpectRecognized(std::initializer_list<RecognizerCase> cases) {
    for (const RecognizerCase& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        // A marker no case expects as a score. If it is still there after NotRecognized, Recognize
        // left the caller's score untouched.
        int score = 12345;
        EXPECT_EQ(Recognize(p.get(), &score), c.code) << c.why << ": " << c.fen;
        EXPECT_EQ(score, c.code == NotRecognized ? 12345 : c.score) << c.why << ": " << c.fen;
    }
}

// A signature tells which piece types a side has, not how many, so three knights look like one to
// the dispatch. Knight against knight is an enabled pair too; both refusals therefore have to come
// from the recognizer itself.
TEST_F(Recognizers, BareKingsAndLoneKnights) {
    ExpectRecognized({
        {"4k3/8/8/8/8/8/8/4K3 w - -", RecognizedExact, 0, "bare kings"},
        {"4k3/8/8/8/8/8/8/4K3 b - -", RecognizedExact, 0, "bare kings, Black to move"},
        {"4k3/8/8/8/8/8/8/3NK3 w - -", RecognizedExact, 0, "one knight"},
        {"3nk3/8/8/8/8/8/8/4K3 w - -", RecognizedExact, 0, "Black knight"},
        {"4k3/8/8/8/8/8/8/2NNK3 b - -", RecognizedExact, 0, "two knights"},
        {"4k3/8/8/8/8/8/8/1NNNK3 w - -", NotRecognized, 0, "three knights"},
        {"3nk3/8/8/8/8/8/8/3NK3 w - -", NotRecognized, 0, "knight against knight"},
    });
}

// The bound falls by 125 for each step between the kings and by 250 for each step of the weak king
// from a corner. With kings on a8 and c6 that is 9000 - 125 * (2 + 0) = 8750, but only with the
// strong side to move; the weak side to move might be stalemated.
TEST_F(Recognizers, TwoBishops) {
    ExpectRecognized({
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", RecognizedExact, 0, "one bishop"},
        {"4k3/8/8/8/8/4B3/8/2B1K3 w - -", RecognizedExact, 0, "both on dark squares"},
        // 7000 + 2000 - 125 * (4 + 2 * 0).
        {"k7/8/8/8/4K3/8/8/2B2B2 w - -", RecognizedLower, 8500, "weak king in the corner"},
        {"k7/8/8/8/4K3/8/8/2B2B2 b - -", RecognizedUpper, -8500, "weak side to move"},
        // Corner distance 3, kings 2 apart: 9000 - 125 * (2 + 6).
        {"8/8/8/3k4/8/3K4/8/2B2B2 w - -", RecognizedLower, 8000, "weak king in the centre"},
        {"8/8/8/3k4/8/3K4/8/2B2B2 b - -", RecognizedUpper, -8000, "centre, off the edge: no stalemate test"},
        {"k7/1B6/8/8/4K3/8/8/2B5 b - -", NotRecognized, 0, "weak king attacks a bishop"},
        {"k7/1B6/8/8/4K3/8/8/2B5 w - -", NotRecognized, 0, "attacked bishop, strong side to move"},
        {"k7/8/2K5/8/8/8/8/2B2B2 b - -", NotRecognized, 0, "stalemate danger"},
        {"k7/8/2K5/8/8/8/8/2B2B2 w - -", RecognizedLower, 8750, "strong side to move"},
        {"2b2b2/8/8/8/4k3/8/8/K7 b - -", RecognizedLower, 8500, "Black bishops"},
    });
}

// The corner table is written for a dark bishop; for a light one the weak king's file is mirrored,
// so a1 is read at h1 and c3 at f3. Unlike with two bishops, one attacked piece is accepted when
// the strong side is to move, since it can still be saved.
TEST_F(Recognizers, BishopAndKnight) {
    ExpectRecognized({
        // Dark bishop, weak king on a1: 7000 + 3000 - 125 * 2 + KbnCorner[a1] 500.
        {"8/8/8/8/8/2K1B3/8/k5N1 w - -", RecognizedLower, 10250, "driven to the right corner"},
        // Light bishop: the corner table read at h1 (300).
        {"8/8/8/8/8/2KB4/8/k5N1 w - -", RecognizedLower, 10050, "wrong corner for the bishop"},
        {"8/8/8/8/8/2K1B3/8/k5N1 b - -", NotRecognized, 0, "stalemate danger"},
        {"8/8/8/8/8/3KB3/8/k5N1 b - -", RecognizedUpper, -(10000 - 375 + 500), "weak side to move"},
        // Weak king next to the knight on b2.
        {"8/8/8/8/8/3KB3/1N6/k7 w - -", RecognizedLower, 10000 - 375 + 500, "one piece attacked"},
        {"8/8/8/8/8/3KB3/1N6/k7 b - -", NotRecognized, 0, "attacked piece, weak side to move"},
        {"8/8/8/8/8/3K4/1N6/kB6 w - -", NotRecognized, 0, "two pieces attacked"},
        // Black with a light bishop: the table read at f3 (100) for the king on c3.
        {"6bk/8/8/8/8/2K5/8/6n1 b - -", RecognizedLower, 7000 + 3000 - 125 * 5 + 100, "Black strong side"},
        // Knight against bishop.
        {"4k3/8/8/3b4/8/3N4/8/4K3 w - -", NotRecognized, 0, "kings on the edge"},
        {"8/4k3/8/3b4/8/3N4/4K3/8 w - -", RecognizedExact, 0, "knight against bishop"},
        {"8/4k3/8/3b4/8/3N4/3NK3/8 w - -", NotRecognized, 0, "two knights against a bishop"},
    });
}

// A bishop is wrong when it does not control the pawn's promotion square: a8 and h1 are light, a1
// and h8 are dark. The exact draws also need the defending king at that corner.
TEST_F(Recognizers, WrongRookPawn) {
    ExpectRecognized({
        {"1k6/8/8/8/P7/8/8/2B1K3 w - -", RecognizedExact, 0, "a-pawn, dark bishop, king on b8"},
        {"1k6/8/8/8/P7/8/8/3BK3 w - -", NotRecognized, 0, "a-pawn with the right bishop"},
        {"2k5/8/8/8/P7/8/8/2B1K3 w - -", NotRecognized, 0, "king outside the corner"},
        {"1k6/8/8/8/PP6/8/8/2B1K3 w - -", NotRecognized, 0, "a- and b-pawns"},
        {"6k1/8/8/8/7P/8/8/3BK3 w - -", RecognizedExact, 0, "h-pawn, light bishop"},
        {"6k1/8/8/8/7P/8/8/2B1K3 w - -", NotRecognized, 0, "h-pawn with the right bishop"},
        {"4k3/8/8/p7/8/8/8/K2b4 w - -", RecognizedExact, 0, "Black a-pawn, light bishop"},
        {"4k3/8/8/7p/8/8/8/2b3K1 b - -", RecognizedExact, 0, "Black h-pawn, dark bishop"},
        // Bishop and pawns against pawns: the bishop side gets at most 0.
        {"4k3/8/8/p7/8/8/K4P2/3b4 w - -", RecognizedLower, 0, "pawns against a wrong bishop"},
        {"4k3/8/8/p7/8/8/K4P2/3b4 b - -", RecognizedUpper, 0, "wrong bishop to move"},
        {"4k3/8/8/p7/8/8/K4P2/2b5 w - -", NotRecognized, 0, "right bishop"},
    });
}

// The side with the lone minor piece cannot hope for more than a draw, so 0 is an upper bound when
// it is to move and a lower bound when the pawn side is. A pawn side king on the edge cancels the
// bound.
TEST_F(Recognizers, MinorAgainstPawns) {
    ExpectRecognized({
        {"8/3k4/8/8/8/5p2/8/2B1K3 w - -", RecognizedUpper, 0, "bishop against pawns, bishop side to move"},
        {"8/3k4/8/8/8/5p2/8/2B1K3 b - -", RecognizedLower, 0, "pawn side to move"},
        {"3k4/8/8/8/8/5p2/8/2B1K3 w - -", NotRecognized, 0, "pawn side king on the edge"},
        {"8/3k4/8/8/8/5p2/8/2BBK3 w - -", NotRecognized, 0, "two bishops"},
        {"4k3/8/8/8/4K3/8/4P3/6n1 w - -", RecognizedLower, 0, "pawn against knight, pawn side to move"},
        {"4k3/8/8/8/4K3/8/4P3/6n1 b - -", RecognizedUpper, 0, "knight side to move"},
        {"4k3/8/8/8/8/8/4P3/4K1n1 w - -", NotRecognized, 0, "pawn side king on the edge"},
        {"4k3/8/8/8/4K3/8/4P3/5nn1 w - -", NotRecognized, 0, "two knights"},
        {"8/4k3/4p3/8/8/8/8/N3K3 b - -", RecognizedLower, 0, "White knight against a Black pawn"},
    });
}

TEST_F(Recognizers, OtherMaterialIsNotRecognized) {
    ExpectRecognized({
        {"4k3/8/8/8/8/8/8/R3K3 w - -", NotRecognized, 0, "rook"},
        {"4k3/8/8/8/8/8/8/3QK3 w - -", NotRecognized, 0, "queen"},
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", NotRecognized, 0, "pawns on both sides"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", NotRecognized, 0, "king and pawn"},
        // Bishop against bishop and pawn shares index 37 with the wrong-bishop
        // pairs, but its mask bit is clear: the recognizer would give a bound.
        {"4k3/8/8/p7/8/8/8/K2b1B2 w - -", NotRecognized, 0, "masked out"},
    });
    // Calls the recognizer directly, past the mask. It does return a bound here, which proves that
    // the NotRecognized above comes from the cleared mask bit.
    PositionPtr masked = MakePosition("4k3/8/8/p7/8/8/8/K2b1B2 w - -");
    int score = 1;
    EXPECT_EQ(RecognizeWrongBishop(masked.get(), &score), RecognizedLower);
}

// The table and the mask hold exactly the pairs of signatures listed here.
TEST_F(Recognizers, DispatchBySignatures) {
    // Signature bits of pawn, knight and bishop; a side's signature is the OR of its piece types,
    // and 0 is a bare king.
    constexpr int P = 1, N = 2, B = 4;
    // Keys are (White, Black), with both colour orders listed because the mask is not symmetric by
    // construction.
    const std::map<std::pair<int, int>, Recognizer> expected = {
        {{0, 0}, RecognizeKK},
        {{0, N}, RecognizeKNK},
        {{0, B}, RecognizeKBBK},
        {{0, B | P}, RecognizeWrongBishop},
        {{0, N | B}, RecognizeKBNK},
        {{P, N}, RecognizeKNKP},
        {{P, B}, RecognizeWrongBishop},
        {{P, B | P}, RecognizeWrongBishop},
        {{N, 0}, RecognizeKNK},
        {{N, P}, RecognizeKNKP},
        {{N, N}, RecognizeKNK},
        {{N, B}, RecognizeKBNK},
        {{B, 0}, RecognizeKBBK},
        {{B, P}, RecognizeWrongBishop},
        {{B, N}, RecognizeKBNK},
        {{B | P, 0}, RecognizeWrongBishop},
        {{B | P, P}, RecognizeWrongBishop},
        {{N | B, 0}, RecognizeKBNK},
    };
    int enabled = 0;
    for (int white = 0; white < 32; white++)
        for (int black = 0; black < 32; black++) {
            // The OR forgets which side owns what, and the 32 separates material on both sides
            // from a bare king on one. A bishop and pawn against a bare king gives 5, a bishop
            // against a pawn 32 + 5 = 37.
            const int index = (white && black ? 32 : 0) + (white | black);
            const bool on = (RecognizerMask[white] >> black) & 1;
            const auto it = expected.find({white, black});
            EXPECT_EQ(on, it != expected.end()) << white << " " << black;
            // The table entry is compared for enabled pairs only, as a disabled pair can share its
            // index with an enabled one.
            if (on) {
                enabled++;
                EXPECT_EQ(RecognizerTable[index], it->second) << white << " " << black;
            }
        }
    // std::map silently drops a repeated key, so the fixed count also catches a pair listed twice
    // above.
    EXPECT_EQ(enabled, 18);
}

}  // namespace
