// Printed forms of scores, times, moves, thinking lines and statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "board/notation.h"
#include "board/makemove.h"
#include "base/output.h"
#include "frontend/thinking.h"

namespace {

// Checks printed text exactly: the texts of scores, times and moves are compared directly, while
// most whole lines are captured from standard output and compared down to their blanks and line
// ends. Scores go in as thousandths and times as hundredths of a second. What the print functions
// show depends on the global verbosity, which the fixture sets and some tests change.
class ThinkingTest : public testing::Test {
protected:
    // Runs before each test, so a level that one test leaves in the shared variable does not carry
    // over to the next.
    void SetUp() override { verbosity = 2; }
    // GoogleTest allows one capture of stdout at a time, so print must not capture or call Output
    // itself.
    template <typename F>
    std::string Output(F print) {
        testing::internal::CaptureStdout();
        print();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(ThinkingTest, ScoreTexts) {
    // Mate scores count down from 200000 by plies, and the text gives moves, rounded up: 199997 is
    // 3 plies away, (3 + 1) / 2 = 2, so M2. Exactly 100000 has no distance, and 99999 is still an
    // ordinary score.
    const struct {
        int score;
        const char* text;
    } cases[] = {{0, "+0.000"},        {-5, "-0.005"},     {1500, "+1.500"},      {-1500, "-1.500"},
                 {199999, "+M1"},      {199998, "+M1"},    {199997, "+M2"},       {-199999, "-M1"},
                 {-199998, "-M1"},     {-199996, "-M2"},   {-199993, "-M4"},      {100000, "+Mate"},
                 {-100000, "-Mate"},   {100001, "+M50000"}, {99999, "+99.999"}};
    for (const auto& c : cases) EXPECT_STREQ(ScoreText(c.score), c.text) << c.score;
}

TEST_F(ThinkingTest, TimeTexts) {
    // Digits are dropped, not rounded: 5999 is 59.99 s and shows 59.9. From 6000, one minute, the
    // form changes to minutes and seconds, right-aligned in six columns.
    const struct {
        unsigned time;
        const char* text;
    } cases[] = {{0, "   0.0"},     {5, "   0.0"},     {530, "   5.3"},     {5999, "  59.9"},
                 {6000, "  1:00"},  {6099, "  1:00"},  {59999, "  9:59"},   {60000, " 10:00"},
                 {599999, " 99:59"}, {600000, "100:00"}};
    for (const auto& c : cases) EXPECT_STREQ(TimeText(c.time), c.text) << c.time;
}

TEST_F(ThinkingTest, NumberedMoves) {
    Position* p = NewPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_STREQ(NumberedMove(p, ParseSAN("e4", p)), "1. e4");
    // The number comes from the position, so the move must be made before the next text is asked
    // for; it goes up only after Black's move.
    MakeMove(p, ParseSAN("e4", p));
    EXPECT_STREQ(NumberedMove(p, ParseSAN("Nf6", p)), "1. .. Nf6");
    MakeMove(p, ParseSAN("Nf6", p));
    EXPECT_STREQ(NumberedMove(p, ParseSAN("Qh5", p)), "2. Qh5");
    FreePosition(p);
}

TEST_F(ThinkingTest, VariationTextNumbersTheMovesAndMarksAnIllegalEnd) {
    Position* p = NewPosition(InitialFen);
    MakeMove(p, ParseSAN("e4", p));
    const uint64_t key = p->HashKey;
    int moves[4];
    const char* line[] = {"e5", "Nf3", "Nc6", "Bb5"};
    // SAN has a meaning only in the position where the move is played, so each move is made before
    // the next is parsed.
    for (int i = 0; i < 4; i++) {
        moves[i] = ParseSAN(line[i], p);
        MakeMove(p, moves[i]);
    }
    // Taken back last move first, because PvText must start from the position after 1. e4.
    for (int i = 3; i >= 0; i--) UnmakeMove(p, moves[i]);
    EXPECT_STREQ(PvText(p, moves, 4, false), "1. .. e5 2. Nf3 Nc6 3. Bb5 ");
    EXPECT_EQ(p->HashKey, key);  // played out and taken back
    // A last move that would leave its king in check is marked, after the
    // number of a White move.
    EXPECT_STREQ(PvText(p, moves, 3, true), "1. .. e5 2. Nf3 <ill>");
    EXPECT_STREQ(PvText(p, moves, 4, true), "1. .. e5 2. Nf3 Nc6 3. <ill>");
    EXPECT_STREQ(PvText(p, moves, 1, false), "1. .. e5 ");
    FreePosition(p);
}

TEST_F(ThinkingTest, ThinkingLineWrapsItsVariation) {
    const char* pv = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O ";
    std::string out = Output([&] { PrintThinking(false, pv, -250, 1234, 9, 5000); });
    // The figures fill 20 columns, which is also the indent of the next line. The text up to "6. "
    // ends at column 75; "Re1 " would reach 79, so it moves down.
    EXPECT_EQ(out,
              " 9    12.3  -0.250  1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. \n"
              "                    Re1 b5 7. Bb3 d6 8. c3 O-O  \n");
    // One word longer than a line still prints whole.
    std::string word(100, 'x');
    out = Output([&] { PrintPV(word.c_str()); });
    EXPECT_EQ(out, "\n                    " + word + " \n");
}

TEST_F(ThinkingTest, XboardLineCutsBeforeEightyAtAWordNotAfterANumber) {
    verbosity = 1;  // xboard mode: only the xboard line shows
    const char* pv = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. d4 9. d5 Nb8 ";
    // The blank at index 80 follows "9.": the cut goes back to the one before.
    std::string out = Output([&] { PrintThinking(true, pv, 123456, 777, 12, 98765); });
    // The index counts the variation alone, not the 18 columns of figures before it. The score is
    // sent in hundredths and capped: 123456 gives 12345, shown as 9999.
    EXPECT_EQ(out, "12 9999 777 98765 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. d4\n");
    out = Output([&] { PrintThinking(true, "1. d4 ", -34, 5, 3, 17); });
    // Dividing by ten drops the rest towards zero: -34 becomes -3.
    EXPECT_EQ(out, "3 -3 5 17 1. d4 \n");
}

TEST_F(ThinkingTest, OverlongVariationIsCutAtAWord) {
    std::string pv;
    for (int i = 0; pv.size() < 900; i++) pv += "Nf3 Ng1 ";
    std::string out = Output([&] { PrintPV(pv.c_str()); });
    // Whole words only, and no more text than the 511 characters of the copy
    // (each word printed with one blank after it, each new line indented).
    size_t lines = std::count(out.begin(), out.end(), '\n');
    // 511 characters hold 128 three-letter words with 127 blanks between them; a blank after the
    // last word as well makes 512.
    EXPECT_LE(out.size() - lines - 20 * (lines - 1), 512u);
    EXPECT_GT(out.size() - lines - 20 * (lines - 1), 500u);
    EXPECT_EQ(out.substr(out.size() - 6), " Ng1 \n");
}

TEST_F(ThinkingTest, RootNotes) {
    verbosity = 3;
    EXPECT_EQ(Output([] { PrintFailLow(true, 7, 250, 4000, "12. .. Qd8"); }),
              " 7     2.5     ---  12. .. Qd8\n7 0 250 4000 12. .. Qd8?\n");
    EXPECT_EQ(Output([] { PrintFailHigh(true, 10, 6000, 10, "3. Nxe5"); }),
              "10    1:00     +++  3. Nxe5\n10 0 6000 10 3. Nxe5!\n");
    // Ends in a carriage return without a newline, so the next output overwrites this line on a
    // console.
    EXPECT_EQ(Output([] { PrintProgress(5, 100, 3, 20, "1. e4"); }), " 5     1.0    3/20  1. e4      \r");
}

TEST_F(ThinkingTest, LinesOfASeveralLineSearchShowTheirNumberOnTheConsoleOnly) {
    EXPECT_EQ(Output([] { PrintThinking(true, "1. d4 d5 ", -34, 5, 3, 17, 2); }),
              " 3     0.0  -0.034  [2] 1. d4 d5  \n3 -3 5 17 1. d4 d5 \n");
    EXPECT_EQ(Output([] { PrintFailLow(true, 7, 250, 4000, "12. .. Qd8", 3); }),
              " 7     2.5     ---  [3] 12. .. Qd8\n7 0 250 4000 12. .. Qd8?\n");
    EXPECT_EQ(Output([] { PrintFailHigh(true, 10, 6000, 10, "3. Nxe5", 12); }),
              "10    1:00     +++  [12] 3. Nxe5\n10 0 6000 10 3. Nxe5!\n");
    // The number counts as a word where the variation wraps.
    const char* pv = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O ";
    // "[1] " takes four columns, so the text up to "Be7 " ends at 76 and "6. " would reach 79.
    EXPECT_EQ(Output([&] { PrintThinking(false, pv, -250, 1234, 9, 5000, 1); }),
              " 9    12.3  -0.250  [1] 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 \n"
              "                    6. Re1 b5 7. Bb3 d6 8. c3 O-O  \n");
}

TEST_F(ThinkingTest, StatisticsBlock) {
    verbosity = 3;
    SearchStatistics s{};
    s.nodes = 200000;
    s.quiesceNodes = 120000;
    s.time = 250;
    // Seven different values, so that two counters printed in each other's place would show.
    for (int k = 0; k < 7; k++) s.extensions[k] = k + 1;
    s.transHits = 50;
    s.transProbes = 200;
    s.evalHits = 1;
    s.evalProbes = 3;
    s.transEntries = 131072;
    s.transUsed = 4000;
    // 200000 nodes in 2.5 s give 80.0 kN/s. The pawn counters stay zero, and a ratio without
    // probes must print as 0 %.
    EXPECT_EQ(Output([&] { PrintStatistics(s); }),
              "Nodes = 200000, QPerc: 59 %, time = 2.5 secs, 80.0 kN/s\n"
              "Extensions: Check: 1  DblChk: 2  DiscChk: 3  SingReply: 4\n"
              "            Recapture: 5   Passed Pawn: 6   Zugzwang: 7\n"
              "Hashing: Trans: 50/200 = 25 %   Pawn: 0/0 = 0 %\n"
              "         Eval: 1/3 = 33 %\n"
              "Hashtable 1:  entries = 131072, use = 4000\n");
    // The block above has no EGTB line while these counters are zero.
    s.tbHits = 2;
    s.tbProbes = 9;
    EXPECT_NE(Output([&] { PrintStatistics(s); }).find("EGTB Hits/Probes = 2/9\n"), std::string::npos);
}
