// The xboard front end through the real binary on pipes: nothing but
// protocol on the wire, and the console's start-up text only for a person.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "frontend/options.h"
#include "search/timecontrol.h"

namespace {

// Whether a line the engine sent is one xboard reads: a command of the
// engine-to-interface protocol, a thinking line, or a comment.
bool IsProtocolLine(const std::string& line) {
    static const std::regex protocol(
        "(feature [a-z]+=.*|move [a-h][1-8][a-h][1-8][qrbn]?|pong -?\\d+|Hint: \\S+|"
        "Illegal move: \\S+|Error \\([^)]+\\): .*|tellusererror .*|telluser .*|"
        "(1-0|0-1|1/2-1/2) \\{[^}]*\\}|resign|offer draw|"
        "stat01: \\d+ \\d+ \\d+ \\d+ \\d+.*|-?\\d+ -?\\d+ \\d+ \\d+ .*|# .*| .*)");
    return std::regex_match(line, protocol);
}

void ExpectOnlyProtocol(const std::string& output) {
    for (const std::string& line : Lines(output)) EXPECT_TRUE(IsProtocolLine(line)) << "[" << line << "]";
}

TEST(XboardWire, NothingButProtocolAfterTheXboardCommand) {
    int status = -1;
    std::string log;
    std::string output = RunScript("xboard\nprotover 2\nd\nhelp\nsave\nlevel 40 5 0\nquit\n", &status, {}, &log);
    EXPECT_EQ(status, 0);
    ExpectOnlyProtocol(output);
    // No banner, no prompt, no hash sizes: the log has them.
    EXPECT_EQ(output.find("Kiv 0.8.7b, a chess engine"), std::string::npos);
    EXPECT_EQ(output.find("White(1): "), std::string::npos);
    EXPECT_NE(log.find("    Kiv 0.8.7b, a chess engine\n"), std::string::npos);
    EXPECT_NE(log.find("Hashtable sizes: "), std::string::npos);
    // What a command prints reaches the interface as comment lines, whole.
    EXPECT_NE(output.find("# Usage: save <filename>\n"), std::string::npos);
    EXPECT_NE(output.find("#           a   b   c   d   e   f   g   h\n"), std::string::npos);
    EXPECT_NE(output.find("# I'll be back.\n"), std::string::npos);
    // Chatter at the levels an interface never saw stays in the log.
    EXPECT_EQ(output.find("show help"), std::string::npos);
    EXPECT_NE(log.find("show help\n"), std::string::npos);
}

TEST(XboardWire, EngineMovesComeWithoutTheConsoleEcho) {
    KivSession kiv;
    kiv.Send("xboard\nprotover 2\nnew\nlevel 0 0:03 0\nhard\ne4\n");
    ASSERT_FALSE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n").empty());
    usleep(500000);  // pondering has begun
    kiv.Send("force\nquit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    ExpectOnlyProtocol(kiv.Output());
    EXPECT_EQ(kiv.Output().find("\033[7m"), std::string::npos);
    EXPECT_EQ(kiv.Output().find("Permanent Brain"), std::string::npos);
    std::string log = kiv.ReadFile("Kiv.log");
    EXPECT_NE(log.find("\033[7mBlack(1): "), std::string::npos);
    // The move pondered on goes to xboard as a hint, before thinking lines
    // that start after it.
    std::smatch pondered;
    ASSERT_TRUE(std::regex_search(log, pondered, std::regex("\\): (\\S+) \\(in Permanent Brain\\)\n")));
    EXPECT_NE(kiv.Output().find("\nHint: " + pondered[1].str() + "\n"), std::string::npos);
}

TEST(XboardWire, PipedStartUpTextWaitsForTheFirstLine) {
    KivSession kiv;
    usleep(300000);
    EXPECT_EQ(kiv.Output(), "") << "nothing before it is known who reads";
    kiv.Send("d\n");
    EXPECT_TRUE(kiv.WaitFor("    Kiv 0.8.7b, a chess engine\n"));
    EXPECT_TRUE(kiv.WaitFor("Hashtable sizes: "));
    EXPECT_TRUE(kiv.WaitFor("White(1): "));
    EXPECT_TRUE(kiv.WaitFor("          a   b   c   d   e   f   g   h\n"));
}

TEST(XboardWire, TerminalShowsTheStartUpTextAtOnce) {
    KivOptions options;
    options.terminal = true;
    KivSession kiv(options);
    EXPECT_TRUE(kiv.WaitFor("    Kiv 0.8.7b, a chess engine\n"));
    EXPECT_TRUE(kiv.WaitFor("White(1): "));
    // The prompt shown is ended by an empty line when xboard takes over.
    kiv.Send("xboard\n");
    EXPECT_TRUE(kiv.WaitFor("\n"));
    kiv.Send("protover 2\n");
    EXPECT_TRUE(kiv.WaitFor("feature done=1\n"));
}

// The replies of a whole session after the feature lines, comment lines
// left out: what an interface acts on.
std::string Replies(const std::string& script, std::string* log = nullptr) {
    int status = -1;
    std::string output = RunScript("xboard\nprotover 2\n" + script + "quit\n", &status, {}, log);
    EXPECT_EQ(status, 0) << script;
    ExpectOnlyProtocol(output);
    size_t done = output.find("feature done=1\n");
    EXPECT_NE(done, std::string::npos);
    std::string replies;
    for (const std::string& line : Lines(output.substr(done + 15)))
        if (line.rfind("# ", 0) != 0) replies += line + "\n";
    return replies;
}

TEST(XboardCommands, FeaturesAnswerProtover) {
    int status = -1;
    std::string output = RunScript("xboard\nprotover 2\nquit\n", &status);
    const std::string fixed =
        "feature myname=\"Kiv 0.8.7b\"\n"
        "feature san=1\n"
        "feature name=1\n"
        "feature ping=1 setboard=1 playother=1 usermove=0 time=1 draw=1 sigint=0 sigterm=0 reuse=1 analyze=1\n"
        "feature colors=0 ics=0 pause=0 nps=0 debug=1 memory=1 smp=1 exclude=1\n"
        "feature egt=\"gaviota,syzygy\" variants=\"normal,fischerandom\"\n";
    ASSERT_EQ(output.substr(0, fixed.size()), fixed);
    // Then one option line for each option xboard has no command of its
    // own for, with its current value, and done=1 last.
    std::vector<std::string> options = Lines(output.substr(fixed.size()));
    ASSERT_GE(options.size(), 2u);
    EXPECT_EQ(options.back(), "# I'll be back.");
    options.pop_back();
    EXPECT_EQ(options.back(), "feature done=1");
    options.pop_back();
    std::vector<std::string> names;
    for (const EngineOption* o = engineOptions; o->name; o++)
        if (o->offers & OfferXboard) names.push_back(o->name);
    ASSERT_EQ(options.size(), names.size());
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_TRUE(std::regex_match(options[i], std::regex("feature option=\"" + names[i] +
                                                            " -(spin -?\\d+ -?\\d+ -?\\d+|check [01]|string .*|file .*|path .*|button)\"")))
            << options[i];
    const std::string overhead = "feature option=\"Move Overhead -spin " + std::to_string(DefaultMoveOverhead) + " 0 " +
                                 std::to_string(MaxMoveOverhead) + "\"";
    for (const std::string& line : {std::string("feature option=\"OwnBook -check 1\""),
                                    std::string("feature option=\"Book Learning -check 0\""),
                                    std::string("feature option=\"BookFile -file \""),
                                    std::string("feature option=\"Best Book Move -check 0\""),
                                    std::string("feature option=\"GaviotaTbPath -path TB\""),
                                    std::string("feature option=\"SyzygyPath -path \""),
                                    std::string("feature option=\"SyzygyProbeDepth -spin 1 1 100\""),
                                    std::string("feature option=\"Syzygy50MoveRule -check 1\""),
                                    std::string("feature option=\"SyzygyProbeLimit -spin 7 0 7\""), overhead,
                                    std::string("feature option=\"Clear Hash -button\"")})
        EXPECT_NE(std::find(options.begin(), options.end(), line), options.end()) << line;
    // Protocol version 1 has no features.
    EXPECT_EQ(RunScript("xboard\nprotover 1\nquit\n"), "# I'll be back.\n");
}

struct ReplyCase {
    const char* name;
    const char* script;
    const char* replies;
};

const ReplyCase ReplyCases[] = {
    {"PingsAnswerInOrder", "ping 1\nnew\nforce\ne4\nping 2\nping 77\n", "pong 1\npong 2\npong 77\n"},
    {"PingWithoutNumber", "ping\n", "Error (no number): ping\n"},
    {"IllegalMovesAndUnknownCommands",
     "new\nforce\ne5e6\nNf6\nKe2\ne2e5\nO-O\nexd5\nfoo bar\nxyzzy\n\n   \nusermove e4\n",
     "Illegal move: e5e6\nIllegal move: Nf6\nIllegal move: Ke2\nIllegal move: e2e5\nIllegal move: O-O\n"
     "Illegal move: exd5\nError (unknown command): foo\nError (unknown command): xyzzy\n"
     "Error (unknown command): usermove\n"},
    {"InterfaceRepliesAreSilent", "accepted ping\nrejected usermove\nrandom\ncomputer\ndraw\n.\nname Fred\n", ""},
    // The issue's position: no castling rights, though king and rook stand at home.
    {"SetboardTakesCastlingFromTheText", "new\nforce\nsetboard k2r4/pp6/8/8/b7/5p2/P4P1P/4K2R w - - 0 1\ne1g1\nO-O\nKf1\n",
     "Illegal move: e1g1\nIllegal move: O-O\n"},
    {"SetboardWithTheRightCastles", "new\nforce\nsetboard k2r4/pp6/8/8/b7/5p2/P4P1P/4K2R w K - 0 1\nO-O\n", ""},
    {"SetboardTakesEnPassantFromTheText",
     "new\nforce\nsetboard rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3\ndxe3\n"
     "setboard rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3\ndxe3\n",
     "Illegal move: dxe3\n"},
    {"SetboardBlackToMove", "new\nforce\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\ne4\nKd7\nKd2\n", "Illegal move: e4\n"},
    {"RemoveTakesBackTwoMoves", "new\nforce\ne4\ne5\nNf3\nremove\nNf3\ne5\n", "Illegal move: Nf3\n"},
    {"RemoveAndUndoAtTheStart", "new\nforce\nremove\nundo\ne4\nremove\nundo\nundo\n",
     "Error (command not legal now): remove\nError (command not legal now): undo\n"
     "Error (command not legal now): remove\nError (command not legal now): undo\n"},
    {"MemoryResizesTheTables", "memory 8\nmemory 0\nmemory 99999999\nmemory abc\nmemory\n",
     "Error (value out of range): memory 0\nError (value out of range): memory 99999999\n"
     "Error (not a number): memory abc\nError (a number is needed): memory\n"},
    {"CoresSetTheThreads", "cores 2\ncores 0\ncores many\n",
     "Error (value out of range): cores 0\nError (not a number): cores many\n"},
    {"EgtpathForGaviotaAndSyzygy", "egtpath gaviota /no/such/dir\negtpath nalimov /tb\negtpath\negtpath syzygy\n",
     "Error (unsupported tablebase type): egtpath nalimov /tb\nError (unsupported tablebase type): egtpath\n"},
    {"OptionsByName",
     "option OwnBook=0\noption Book Learning=1\noption GaviotaTbPath=/no/such dir\noption OwnBook=2\n"
     "option Foo=1\noption OwnBook\noption\n",
     "Error (not 0 or 1): option OwnBook=2\nError (unknown option): option Foo=1\n"
     "Error (no value): option OwnBook\nError (no option named): option\n"},
    {"WhiteAndBlackSetTheSideToMove", "new\nforce\nblack\ne4\ne5\nwhite\ne6\nd4\n", "Illegal move: e4\nIllegal move: e6\n"},
    {"SideToMoveNotChangedIntoCheck", "new\nforce\nsetboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1\nblack\nKd1\n",
     "Error (command not legal now): black\n"},
    {"ConsoleToolsAnswerAsComments", "new\nsave\nperft\n", ""},
    {"ClockCommandsCheckTheirArguments",
     "st 2\nst 0.5\nst -1\nst 0\nst abc\nst\nsd 5\nsd 0\nsd x\ntime 500\ntime -20\ntime abc\notim 100\notim\n",
     "Error (value out of range): st -1\nError (value out of range): st 0\nError (not a number): st abc\n"
     "Error (not a number): st\nError (value out of range): sd 0\nError (not a number): sd x\n"
     "Error (not a number): time abc\nError (not a number): otim\n"},
    {"LevelChecksItsArguments",
     "level 40 5 0\nlevel 0 2:30 1.5\nlevel 40 25+5 0\nlevel garbage\nlevel 40 5\nlevel -1 5 0\nlevel 40 5 0 9\nlevel\n",
     "Error (bad time control): level garbage\nError (bad time control): level 40 5\n"
     "Error (bad time control): level -1 5 0\nError (bad time control): level 40 5 0 9\n"
     "Error (bad time control): level\n"},
    {"ButtonsAndSpins", "option Clear Hash\noption Move Overhead=250\noption Move Overhead=-1\n",
     "Error (value out of range): option Move Overhead=-1\n"},
};

class XboardReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(XboardReplies, Transcript) {
    const ReplyCase& c = GetParam();
    EXPECT_EQ(Replies(c.script), c.replies);
}

INSTANTIATE_TEST_SUITE_P(XboardCommands, XboardReplies, testing::ValuesIn(ReplyCases),
                         [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A FEN the board cannot be set from is refused, and the board stays: a
// move of the old position is still legal, one of the new is not.
const char* const BadFens[] = {
    "",
    "garbage",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",               // seven ranks
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",    // nine
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // nine squares in a rank
    "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",        // no black king
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",      // side to move
    "Pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1",       // pawn on the last rank
    "4k3/8/8/8/8/8/8/4K3 w K - 0 1",                                 // castling without a rook
    "4k3/8/8/8/8/8/4P3/4K3 w - e3 0 1",                              // en passant without a pawn passed
    "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                               // Black, not to move, in check
    "4k3/8/8/8/8/8/8/4K3 w - - x y",                                 // counters
    "%s%n%s 4k3/8/8/8/8/8/8/4K3 w - -",
};

class BadSetboard : public testing::TestWithParam<const char*> {};

TEST_P(BadSetboard, IsRefusedAndLeavesTheBoard) {
    std::string fen = GetParam();
    std::string replies = Replies("new\nforce\nsetboard " + fen + "\nKe2\ne4\n");
    std::string shown = fen.empty() ? "" : ": " + fen;
    EXPECT_EQ(replies, "tellusererror Illegal position" + shown + "\nIllegal move: Ke2\n") << fen;
}

INSTANTIATE_TEST_SUITE_P(XboardCommands, BadSetboard, testing::ValuesIn(BadFens));

TEST(XboardCommands, EditFollowsTheBoardDialogue) {
    // "#" empties the board, also after pieces; "x" empties a square; a king
    // and rook at home still castle (the dialogue has no rights of its own).
    // The side to move stays: Black after White's castling.
    EXPECT_EQ(Replies("new\nforce\nedit\n#\nQd1\nPa2\n#\nKe1\nRh1\nRa1\nxa1\nc\nKe8\n.\nO-O\n"
                      "edit\n#\nKe1\nc\nKe8\nRa8\n.\nO-O-O\nO-O\n"),
              "Illegal move: O-O\n");
    // No board display reaches the interface.
    EXPECT_EQ(RunScript("xboard\nedit\n#\nKe1\nc\nKe8\n.\n").find("+---+"), std::string::npos);
}

TEST(XboardCommands, EditOfAnUnplayableBoardIsRefused) {
    // No black king; then Black, not to move, in check: the board stays.
    EXPECT_EQ(Replies("new\nforce\nedit\n#\nKe1\nRe7\nc\n.\nKe2\nedit\n#\nKe1\nRe7\nc\nKe8\n.\ne4\nKe2\n"),
              "tellusererror Illegal position\nIllegal move: Ke2\ntellusererror Illegal position\nIllegal move: Ke2\n");
}

// Sessions with searches: what comes back while the engine thinks.
class XboardPlay : public testing::Test {
protected:
    void SetUp() override {
        kiv.Send("xboard\nprotover 2\n");
        ASSERT_TRUE(kiv.WaitFor("feature done=1\n"));
    }
    void TearDown() override {
        kiv.Send("quit\n");
        EXPECT_EQ(kiv.Finish(), 0);
        ExpectOnlyProtocol(kiv.Output());
    }
    // The engine's next move, checked against the position p.
    std::string NextMove(Position* p, int timeoutMs = 20000) {
        std::string line = kiv.WaitForPattern("move [a-h][1-8][a-h][1-8][qrbn]?\n", timeoutMs);
        if (line.empty()) return "";
        std::string move = line.substr(5, line.size() - 6);
        int word = ParseCoordinates(p, move.c_str());
        EXPECT_TRUE(word && MoveIsValid(p, word) && LegalAfterMake(p, word)) << move;
        if (word) MakeMove(p, word);
        return move;
    }
    KivSession kiv;
};

TEST_F(XboardPlay, PingDuringPonderingIsAnsweredAtOnce) {
    Position* p = NewPosition(InitialFen);
    kiv.Send("new\nlevel 0 0:10 0\nhard\ne4\n");
    ParseSAN("e4", p) && (MakeMove(p, ParseSAN("e4", p)), true);
    ASSERT_FALSE(NextMove(p).empty());
    usleep(300000);  // pondering
    kiv.Send("ping 9\n");
    EXPECT_TRUE(kiv.WaitFor("pong 9\n", 3000));
    EXPECT_TRUE(kiv.WaitForPattern("move ", 500).empty()) << "pondering goes on";
    FreePosition(p);
}

TEST_F(XboardPlay, PingDuringTheEnginesMoveWaitsForTheMove) {
    kiv.Send("new\nlevel 1 10 0\neasy\ngo\n");  // ten minutes a move
    usleep(500000);
    kiv.Send("ping 4\n");
    // The engine moves first (at once), then answers.
    EXPECT_FALSE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\npong 4\n", 3000).empty()) << kiv.Output();
}

TEST_F(XboardPlay, ResultDuringTheSearchEndsItAndTheGame) {
    kiv.Send("new\nlevel 1 10 0\neasy\ngo\n");
    usleep(500000);
    kiv.Send("result 0-1 {White resigns}\nping 1\n");
    EXPECT_TRUE(kiv.WaitFor("pong 1\n", 3000));
    kiv.Send("go\nping 2\n");  // the game is over: no search
    EXPECT_TRUE(kiv.WaitFor("pong 2\n", 3000));
    usleep(500000);
    EXPECT_EQ(kiv.Output().find("move "), std::string::npos);
    // A new game plays again.
    kiv.Send("new\nlevel 0 0:02 0\ngo\n");
    EXPECT_FALSE(kiv.WaitForPattern("move [a-h][1-8][a-h][1-8]\n", 5000).empty());
}

TEST_F(XboardPlay, NoSearchOnceTheBoardEndsTheGame) {
    // Fool's mate played in force mode, then go: nothing to play, nothing said.
    kiv.Send("new\nforce\nf3\ne5\ng4\nQh4#\ngo\nping 1\n");
    EXPECT_TRUE(kiv.WaitFor("pong 1\n", 3000));
    // After a move that draws by the fifty-move rule the engine claims once
    // and thinks no more.
    kiv.Send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 99 80\nlevel 0 0:02 0\nKd2\nping 2\n");
    EXPECT_TRUE(kiv.WaitFor("pong 2\n", 3000));
    kiv.Send("go\nping 3\n");
    EXPECT_TRUE(kiv.WaitFor("pong 3\n", 3000));
    usleep(300000);
    std::string output = kiv.Output();
    EXPECT_EQ(output.find("\nmove "), std::string::npos);
    size_t claim = output.find("1/2-1/2 {50 move rule}\n");
    EXPECT_NE(claim, std::string::npos);
    EXPECT_EQ(output.find("1/2-1/2", claim + 1), std::string::npos) << "said once";
}

TEST_F(XboardPlay, EngineMateIsClaimedOnce) {
    Position* p = NewPosition("r6k/8/8/8/8/8/6PP/7K b - - 0 1");
    kiv.Send("new\nforce\nsetboard r6k/8/8/8/8/8/6PP/7K b - - 0 1\nlevel 0 0:05 0\nhard\ngo\n");
    EXPECT_EQ(NextMove(p), "a8a1");
    EXPECT_TRUE(kiv.WaitFor("0-1 {Black mates}\n", 3000));
    kiv.Send("ping 1\n");
    EXPECT_TRUE(kiv.WaitFor("pong 1\n", 3000));
    EXPECT_EQ(kiv.Output().find("0-1", kiv.Output().find("0-1 {") + 1), std::string::npos);
    FreePosition(p);
}

TEST_F(XboardPlay, PlayotherTakesTheSideNotToMove) {
    Position* p = NewPosition(InitialFen);
    kiv.Send("new\nforce\ne4\nlevel 0 0:02 0\neasy\nplayother\ne5\n");
    MakeMove(p, ParseSAN("e4", p));
    MakeMove(p, ParseSAN("e5", p));
    ASSERT_FALSE(NextMove(p).empty());  // White's second move
    FreePosition(p);
}

TEST_F(XboardPlay, BlackToMoveFromTheFirstMove) {
    Position* p = NewPosition("4k3/pp6/8/8/8/8/PP6/4K3 b - - 0 1");
    kiv.Send("new\nforce\nsetboard 4k3/pp6/8/8/8/8/PP6/4K3 b - - 0 1\nlevel 0 0:02 0\neasy\ngo\n");
    ASSERT_FALSE(NextMove(p).empty());
    FreePosition(p);
}

TEST_F(XboardPlay, PromotionsInLowerCase) {
    // The king is boxed in: only the pawn can move.
    const char* fen = "8/6P1/8/7k/8/2nn4/8/K7 w - - 0 1";
    Position* p = NewPosition(fen);
    kiv.Send(std::string("new\nforce\nsetboard ") + fen + "\nlevel 0 0:02 0\neasy\ngo\n");
    std::string move = NextMove(p);
    EXPECT_TRUE(std::regex_match(move, std::regex("g7g8[qrbn]"))) << move;
    FreePosition(p);
}

TEST_F(XboardPlay, HintSuggestsTheExpectedReply) {
    Position* p = NewPosition(InitialFen);
    // A search that ends its iterations (not one cut by the clock, which may
    // end on a new best move without its reply) expects a reply: the hint.
    kiv.Send("new\nsd 4\neasy\ne4\n");
    MakeMove(p, ParseSAN("e4", p));
    ASSERT_FALSE(NextMove(p).empty());
    kiv.Send("hint\n");
    std::string hint = kiv.WaitForPattern("Hint: \\S+\n", 5000);
    ASSERT_FALSE(hint.empty());
    EXPECT_NE(ParseSAN(hint.substr(6, hint.size() - 7).c_str(), p), 0) << hint;
    FreePosition(p);
}

TEST_F(XboardPlay, StGivesEveryMoveItsSeconds) {
    Position* p = NewPosition(InitialFen);
    kiv.Send("new\npost\nst 1\neasy\n");
    const long long slack = kiv.TimingSlackMs("ping 1\n", "pong 1\n");
    kiv.Send("go\n");
    auto start = std::chrono::steady_clock::now();
    // Thinking from the first iteration on, so that a quick move has its score.
    EXPECT_FALSE(kiv.WaitForPattern("\n1 -?\\d+ \\d+ \\d+ 1\\. \\S+ \n", 5000).empty());
    ASSERT_FALSE(NextMove(p, 5000).empty());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 1.0 + slack / 1000.0);
    FreePosition(p);
}

TEST_F(XboardPlay, SdLimitsTheDepthUntilANewGame) {
    kiv.Send("new\nforce\npost\nsd 3\nanalyze\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n3 -?\\d+ \\d+ \\d+ ").empty());
    usleep(500000);
    kiv.Send("ping 1\n");  // the analysis has come to its depth and waits
    ASSERT_TRUE(kiv.WaitFor("pong 1\n", 2000));
    EXPECT_FALSE(std::regex_search(kiv.Output(), std::regex("\n([4-9]|\\d\\d) -?\\d+ \\d+ \\d+ ")));
    kiv.Send("new\n");  // no depth limit in a new game
    EXPECT_FALSE(kiv.WaitForPattern("\n([4-9]|\\d\\d) -?\\d+ \\d+ \\d+ ").empty());
    kiv.Send("exit\n");
}

// Thinking lines of an analysis: the score of the side to move, mates as
// 100000 + N, the variation from the position the interface set.
TEST_F(XboardPlay, AnalysisFollowsSetboardEditUndoAndMoves) {
    kiv.Send("new\nforce\npost\nanalyze\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. [^.]").empty());
    // Black to move mates in one: a positive score for Black.
    kiv.Send("setboard r6k/8/8/8/8/8/6PP/7K b - - 0 1\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ 100001 \\d+ \\d+ 1\\. \\.\\. Ra1#").empty()) << kiv.Output();
    kiv.Send("Rb8\n");  // a move: White to move, a rook down
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -\\d+ \\d+ \\d+ 2\\. [^.]").empty());
    kiv.Send("undo\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ 100001 \\d+ \\d+ 1\\. \\.\\. Ra1#").empty());
    // White to move is mated after either pawn move: the score of the side to move.
    kiv.Send("setboard K7/P1k5/8/8/8/8/7P/4r3 w - - 0 1\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -100001 \\d+ \\d+ 1\\. h[34] ").empty()) << kiv.Output();
    kiv.Send("edit\n#\nKe1\nQd1\nc\nKe8\n.\n");  // White a queen up
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ [1-9]\\d{2,} \\d+ \\d+ 1\\. (K|Q)").empty()) << kiv.Output();
    kiv.Send("exit\n");
    usleep(300000);
    EXPECT_EQ(kiv.Output().find("\nmove "), std::string::npos);
}

}  // namespace
