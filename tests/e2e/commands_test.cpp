// Transcripts of the console commands through the real binary: scripted
// standard input, the exact text printed after each prompt.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>


namespace {

// What the engine printed after each prompt of a script; the banner and the
// text after the last prompt (the end of input) are left out.
std::vector<std::string> Transcript(const std::string& input, int* status = nullptr) {
    // Replies cuts the output at the prompts, so a script of N lines that each bring a new prompt
    // gives N + 2 pieces: the banner, N replies and the tail. For "d\nshow\n" that is four pieces,
    // of which the middle two are kept.
    std::vector<std::string> replies = Replies(RunScript(input, status));
    // With fewer than two pieces begin() + 1 would lie past end() - 1, which is no valid range.
    // The empty result then fails the callers' size checks.
    if (replies.size() < 2) return {};
    return std::vector<std::string>(replies.begin() + 1, replies.end() - 1);
}

// The comparison takes in the hash key and the material figures as well as the pieces, so the
// undo, new and exit cases that expect this text also check that those values are the initial
// ones.
constexpr const char* InitialBoard =
    "        +---+---+---+---+---+---+---+---+\n"
    "      8 |*R*|*N*|*B*|*Q*|*K*|*B*|*N*|*R*|\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      7 |*P*|*P*|*P*|*P*|*P*|*P*|*P*|*P*|   Hashkey: 70c59e187dfc6f7\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      6 |   |   |   |   |   |   |   |   |\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      5 |   |   |   |   |   |   |   |   |   Black (44000, 36000)  PNBRQ\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      4 |   |   |   |   |   |   |   |   |   White (44000, 36000)  PNBRQ\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      3 |   |   |   |   |   |   |   |   |\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      2 | P | P | P | P | P | P | P | P |   Index: 63\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "      1 | R | N | B | Q | K | B | N | R |   MateThreat: 0 0\n"
    "        +---+---+---+---+---+---+---+---+\n"
    "          a   b   c   d   e   f   g   h\n";

// The text must match to the character, from the newline in front to the blank line at the end. A
// command added, renamed or described differently in the engine's help needs the same change here.
constexpr const char* HelpListing =
    "\nEnter a legal move (like e4, Nxd5, O-O, d1=Q+) or one of the\nfollowing commands:\n\n"
    "analyze . . . . enter analyze mode (xboard)\n"
    "anno. . . . . . annotate a game\n"
    "bench . . . . . search the bench positions\n"
    "book. . . . . . display book moves\n"
    "bk. . . . . . . display book moves (xboard)\n"
    "bookup. . . . . create a book\n"
    "chess960. . . . start Chess960 game (0-959|random)\n"
    "d . . . . . . . display current position\n"
    "distribution. . show terms of distribution\n"
    "e . . . . . . . show ECO code\n"
    "eco . . . . . . create ECO database\n"
    "easy. . . . . . switch off permanent brain\n"
    "epd . . . . . . set position in EPD\n"
    "edit. . . . . . edit position (xboard!)\n"
    "exit. . . . . . exit analyze mode (xboard)\n"
    "flatten . . . . flatten book\n"
    "force . . . . . switch force mode (xboard)\n"
    "go. . . . . . . start searching\n"
    "hard. . . . . . switch on permanent brain\n"
    "help. . . . . . show help\n"
    "level . . . . . set time control\n"
    "load. . . . . . load game from PGN file\n"
    "movebench . . . time making moves\n"
    "moves . . . . . show legal moves\n"
    "name. . . . . . set the opponents name\n"
    "new . . . . . . start new game\n"
    "nopost. . . . . switch off post mode (xboard)\n"
    "option. . . . . set an option (NAME=VALUE), or list them\n"
    "perft . . . . . Run the perft benchmark\n"
    "post. . . . . . switch on post mode (xboard)\n"
    "prefs . . . . . read opening book preferences\n"
    "quit. . . . . . quit Kiv\n"
    "save. . . . . . save game to PGN file\n"
    "show. . . . . . display current position\n"
    "strength. . . . play at an Elo, or at full strength\n"
    "test. . . . . . run EPD test suite\n"
    "time. . . . . . set time (xboard)\n"
    "uci . . . . . . switch to the UCI protocol\n"
    "undo. . . . . . undo last move\n"
    "warranty. . . . show terms of warranty\n"
    "xboard. . . . . switch to xboard compatibility\n"
    "? . . . . . . . move now\n"
    "\n";

struct Case {
    // Becomes part of the GoogleTest name, so it has to be unique among the cases and free of
    // blanks and punctuation.
    const char* name;
    // Each line must end in a newline and stands for one reply.
    const char* input;
    // An empty string means that the engine printed nothing before it prompted again; a silent
    // command still needs its entry, or the counts differ.
    std::vector<std::string> replies;  // after each prompt, in order
};

// Scripts that play legal moves begin with "force", since otherwise the engine would answer with
// moves of its own and the text would not be fixed. In the mate case seven input lines give seven
// replies: four empty ones, then the result after Qh4, after the blank line and after "moves",
// where the empty move list leaves only a newline in front of it.
const Case Cases[] = {
    {"BlankLinesOnlyPromptAgain", "\n   \t\n", {"", ""}},
    {"UnknownWordsAndIllegalMovesAreSilent", "xyzzy\nHelp\nD\ne5\nKe2\nO-O\n", {"", "", "", "", "", ""}},
    {"Help", "help\n", {HelpListing}},
    {"ShowAndD", "d\nshow\n", {InitialBoard, InitialBoard}},
    {"MovesOfTheInitialPosition", "moves\n", {"a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 Na3 Nc3 Nf3 Nh3 \n"}},
    {"MovesWithChecksAndCaptureValues",
     "epd 4k3/8/8/3p4/4P3/8/8/4K2R w K -\nmoves\n",
     {"", "exd5 (100) e5 Kd2 Ke2 Kf2 Kd1 Kf1 O-O Rh5 Rh6 Rh4 Rh3 Rh7 Rh8+ (check) Rh2 Rf1 Rg1 \nChecks: Rh8+ \n"}},
    {"EpdUsageAndBestMoves",
     "epd\nepd 4k3/8/8/8/8/8/8/4K2R w K - bm O-O Rh8+; id \"two\";\nmoves\n",
     {"Usage: epd <EPD>\n", "best move is O-O\nbest move is Rh8+\n",
      "Kd2 Ke2 Kf2 Kd1 Kf1 O-O Rh5 Rh6 Rh4 Rh3 Rh7 Rh8+ (check) Rh2 Rf1 Rg1 \nChecks: Rh8+ \n"}},
    {"EpdWithBlackToMove", "epd 4k3/8/8/8/8/8/8/4K2R b K -\nmoves\n", {"", "Kd7 Ke7 Kf7 Kd8 Kf8 \n"}},
    {"NameWithAndWithoutArgument", "name\nname Bob Smith\n", {"", "Your name is Bob Smith\n"}},
    {"NameKeepsBlanks", "name  two  blanks \n", {"Your name is  two  blanks \n"}},
    {"UndoAtTheStartDoesNothing", "undo\nd\n", {"", InitialBoard}},
    {"ForcedMovesAreNotAnswered", "force\ne4 and more words\nundo\nd\n", {"", "", "", InitialBoard}},
    {"NewRestoresTheInitialPosition", "force\ne4\ne5\nnew\nd\n", {"", "", "", "", InitialBoard}},
    {"ExitWithoutAnalysisStaysAtInput", "exit\nd\n", {"", InitialBoard}},
    {"TimeAndNameNeedNoReply", "time 12345\ntime\neasy\nhard\npost\nnopost\n", {"", "", "", "", "", ""}},
    {"ConsoleLevelForms",
     "level 40/5\nlevel sd/5+3\nlevel fixed/10\nlevel 40/120 20/60\nlevel sd/1 sd/2\n",
     {"Timecontrol is 40 moves in 5 mins\n", "Timecontrol is all moves in 5 mins + 3 secs Increment\n",
      "Timecontrol is 10 seconds/move fixed time\n",
      "Timecontrol is 40 moves in 120 mins\nSecond Timecontrol is 20 moves in 60 mins\n",
      "Timecontrol is all moves in 1 mins\nSecond Timecontrol is all moves in 2 mins\n"}},
    {"MalformedConsoleLevelIsSilent", "level\nlevel 40\nlevel /\nlevel  \t \n", {"", "", "", ""}},
    {"SecondControlNeedsMovesAndTime",
     "level 40/5 x/60\nlevel 40/5 20/0\nlevel 40/5 20\n",
     {"Timecontrol is 40 moves in 5 mins\n", "Timecontrol is 40 moves in 5 mins\n",
      "Timecontrol is 40 moves in 5 mins\n"}},
    {"PerftUsage", "perft\nperft 99\n", {"Usage: perft <depth>\n", "Usage: perft <depth>\n"}},
    {"MateResultIsRepeatedAfterEveryStep",
     "force\nf3\ne5\ng4\nQh4\n\nmoves\n",
     {"", "", "", "", "0-1 {Black mates}\n", "0-1 {Black mates}\n", "\n0-1 {Black mates}\n"}},
};

class CommandTranscript : public testing::TestWithParam<Case> {};

// Each case runs a script of its own, so no position or setting carries over from one case to the
// next.
TEST_P(CommandTranscript, PrintsExactly) {
    const Case& c = GetParam();
    std::vector<std::string> replies = Transcript(c.input);
    // This has to stop the test on a mismatch, because the loop below indexes both vectors with
    // the same i.
    ASSERT_EQ(replies.size(), c.replies.size()) << "input:\n" << c.input;
    for (size_t i = 0; i < replies.size(); i++) EXPECT_EQ(replies[i], c.replies[i]) << "reply " << i;
}

// The generator replaces the running index with the case's name, so that a single case can be
// picked with a filter such as Commands/CommandTranscript.PrintsExactly/Help.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTranscript, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommandTranscripts, PerftCountsFromTheInitialPosition) {
    // Depths 0 and -2 are accepted and count the root itself as the one terminal position.
    std::vector<std::string> replies = Transcript("perft 1\nperft 2\nperft 3\nperft 4\nperft 0\nperft -2\n");
    ASSERT_EQ(replies.size(), 6u);
    // These are pieces of a regular expression, each with the depth, the escaped closing bracket
    // and the count. "3\\): 8902 " makes the pattern match "Perft(3): 8902 terminal positions in",
    // followed by whatever time the run took.
    const char* counts[] = {"1\\): 20 ", "2\\): 400 ", "3\\): 8902 ", "4\\): 197281 ", "0\\): 1 ", "-2\\): 1 "};
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(std::regex_match(replies[i], std::regex(std::string("Perft\\(") + counts[i] +
                                                            "terminal positions in [0-9.e+-]+ secs\n")))
            << replies[i];
}

TEST(CommandTranscripts, MoveBench) {
    std::vector<std::string> replies = Transcript("movebench\n");
    ASSERT_EQ(replies.size(), 1u);
    // Only the form of the timings is checked, as they vary by machine. The seconds may have a
    // negative exponent, as in 1e-05; the rate may not.
    EXPECT_TRUE(std::regex_match(replies[0], std::regex("Nf3: [0-9.e+-]+ secs, [0-9.e+]+ moves/sec\n")))
        << replies[0];
}

TEST(CommandTranscripts, WarrantyAndDistribution) {
    std::vector<std::string> replies = Transcript("warranty\ndistribution\n");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_NE(replies[0].find("WITHOUT ANY WARRANTY"), std::string::npos);
    EXPECT_NE(replies[1].find("GNU General Public License"), std::string::npos);
}

TEST(CommandTranscripts, QuitEndsAtOnceWithItsFarewell) {
    // Starting from -1 keeps a status that was never filled in from passing as a clean exit.
    int status = -1;
    std::string output = RunScript("quit\nd\n", &status);
    EXPECT_EQ(status, 0);
    // Transcript would drop the last piece, and here that piece is the farewell. Two pieces,
    // banner and farewell, also show that the "d" after "quit" got no prompt and no answer.
    std::vector<std::string> replies = Replies(output);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1], "\n\nI'll be back.\n");
}

TEST(CommandTranscripts, EndOfInputEndsQuietly) {
    int status = -1;
    std::string output = RunScript("d\n", &status);
    EXPECT_EQ(status, 0);
    // The prompt is ten characters long, so nothing may follow it, neither a farewell nor an
    // error.
    EXPECT_EQ(output.substr(output.size() - 10), "White(1): ");
}

TEST(CommandTranscripts, BannerAndHashSizes) {
    // An empty script still gets one prompt, which leaves the banner and an empty tail.
    std::vector<std::string> replies = Replies(RunScript(""));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(std::regex_match(replies[0], std::regex("\n    Kiv 0\\.8\\.7b.*\n"
                                                        "    Multiprocessor support \\(0 CPUs\\)\\.\n\n"
                                                        "    .+\n    .+\n\n"
                                                        "Hashtable sizes: 2048 k, 1024 k, 256 k\n\n")))
        << replies[0];
}

// The board dialogue of xboard: pieces by colour, "c" switches colour, "."
// ends; castling rights come from the placement.
struct EditCase {
    const char* name;
    // The dialogue's own lines, sent right after "edit". They must end with ".", or the "moves"
    // that follows would be read as one more line of the dialogue.
    const char* lines;
    const char* movesBefore;  // played in force mode before the edit
    // A "Checks:" line follows only when some checking move captures nothing: Rxa8+ is marked
    // (check) in the list but is not repeated there.
    const char* expectMoves;  // the "moves" listing afterwards
};

// Rights show only through O-O and O-O-O in the list of the side to move, which is why Black's
// need a case with e4 played first. In the last case just Ke1, Pb3 and Ke8 count: a piece without
// a square, squares off the board and a pawn on the first rank leave no trace in the moves.
const EditCase EditCases[] = {
    {"AllFourCastlingRights", "#\nKe1\nRa1\nRh1\nPb2\nc\nKe8\nRa8\nRh8\n.\n", "",
     "Rxa8+ (check) (500) Rxh8+ (check) (500) b3 b4 Ra5 Ra6 Ra4 Ra3 Ra7 Ra2 Rb1 Rc1 Rd1 Kd2 Ke2 Kf2 Kd1 Kf1 "
     "O-O O-O-O Rh5 Rh6 Rh4 Rh3 Rh7 Rh2 Rf1 Rg1 \n"},
    {"KingOffItsSquareGetsNone", "#\nKf1\nRa1\nRh1\nPb2\nc\nKe8\nRa8\nRh8\n.\n", "",
     "Rxa8+ (check) (500) Rxh8+ (check) (500) b3 b4 Ra5 Ra6 Ra4 Ra3 Ra7 Ra2 Rb1 Rc1 Rd1 Re1+ (check) Ke2 Kf2 "
     "Kg2 Ke1 Kg1 Rh5 Rh6 Rh4 Rh3 Rh7 Rh2 Rg1 \nChecks: Re1+ \n"},
    {"BlackRightsWithBlackToMove", "#\nKe1\nPb2\nc\nKe8\nRa8\nRh8\n.\n", "force\ne4\n",
     "Ra5 Ra6 Ra4 Ra3 Ra7 Rb8 Rc8 Rd8 Ra2 Ra1+ (check) Kd7 Ke7 Kf7 Kd8 Kf8 O-O O-O-O Rh5 Rh6 Rh4 Rh3 Rh7 "
     "Rf8 Rg8 Rh2 Rh1+ (check) \nChecks: Ra1+ Rh1+ \n"},
    {"BadLinesAreIgnored", "#\nKe1\nK\nQz9\nNi1\nx\nRh\nPa1\nPb3\nc\nKe8\n.\n", "", "b4 Kd2 Ke2 Kf2 Kd1 Kf1 \n"},
};

class EditDialogue : public testing::TestWithParam<EditCase> {};

TEST_P(EditDialogue, SetsTheBoardAndTheRights) {
    const EditCase& c = GetParam();
    // The list is asked for twice with "undo" between, so an undo that reached back past the edit
    // would show as a changed second list.
    std::string input = std::string(c.movesBefore) + "edit\n" + c.lines + "moves\nundo\nmoves\n";
    std::vector<std::string> replies = Transcript(input);
    ASSERT_GE(replies.size(), 4u);
    // The dialogue gives a single reply however many lines it has, so the last four replies are
    // edit, moves, undo and moves. Counting from the end skips the replies to movesBefore: six
    // replies put the edit at index 2, four at index 0. The check above keeps the unsigned
    // subtraction from wrapping.
    size_t edit = replies.size() - 4;
    EXPECT_NE(replies[edit].find("+---+"), std::string::npos) << "the edit shows the board";
    EXPECT_EQ(replies[edit + 1], c.expectMoves);
    EXPECT_EQ(replies[edit + 2], "") << "nothing before the edit can be taken back";
    EXPECT_EQ(replies[edit + 3], c.expectMoves);
}

INSTANTIATE_TEST_SUITE_P(Commands, EditDialogue, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(CommandTranscripts, EditKeepsTheSideToMove) {
    std::string output = RunScript("force\ne4\nedit\nKe1\nPa2\nc\nKe8\n.\n");
    // After e4 it is Black's turn in move 1, and the edit, which places pieces of both colours,
    // must not hand the move back to White.
    EXPECT_EQ(output.substr(output.size() - 10), "Black(1): ");
}

TEST(CommandTranscripts, EditEndsAtTheEndOfInput) {
    int status = -1;
    // The script stops without the closing ".", so the dialogue itself meets the end of input and
    // has to let the program exit normally instead of waiting for more lines.
    RunScript("edit\nKe1\nc\nKe8\n", &status);
    EXPECT_EQ(status, 0);
}

}  // namespace
