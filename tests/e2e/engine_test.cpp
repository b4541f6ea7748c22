// The engine at play through the real binary: its turn, "move now", force
// mode, pondering hits and misses, analysis, commands typed during a
// search, and what reaches the console and Kiv.log. Sessions that type
// during a search run in xboard mode (pipes) or on a pseudo-terminal.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"

namespace {

// The game as the test sees it, to check every move the engine sends.
class Game {
public:
    Game() : p_(NewPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")) {}
    ~Game() { FreePosition(p_); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Plays a move given in SAN or coordinates; false if it is not legal.
    bool Play(const std::string& text) {
        int move = ParseSAN(text.c_str(), p_);
        if (!move) move = ParseCoordinates(p_, text.c_str());
        if (!move) return false;
        MakeMove(p_, move);
        return true;
    }
    // Some legal move other than the one named (a ponder miss).
    std::string OtherMoveThan(const std::string& san) {
        int moves[MaxMoves];
        int count = GenLegal(p_, moves);
        for (int i = 0; i < count; i++) {
            std::string text = MoveToSAN(p_, moves[i]);
            if (text != san) return text;
        }
        return "";
    }

private:
    Position* p_;
};

// Waits for the engine's next "move" line and checks it against the game.
std::string EngineMove(KivSession& kiv, Game& game, int timeoutMs = 20000) {
    std::string line = kiv.WaitForPattern("move [a-h][1-8][a-h][1-8][QRBN]?\n", timeoutMs);
    if (line.empty()) return "";
    std::string move = line.substr(5, line.size() - 6);
    EXPECT_TRUE(game.Play(move)) << "illegal engine move " << move;
    return move;
}

// The move the engine ponders on, from "White(2): Nf3 (in Permanent Brain)"
// in its log (an interface is not shown the line): the first such line.
std::string PonderMove(KivSession& kiv, int timeoutMs = 20000) {
    std::regex pattern("\\): (\\S+) \\(in Permanent Brain\\)\n");
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        std::string log = kiv.ReadFile("Kiv.log");
        std::smatch match;
        if (std::regex_search(log, match, pattern)) return match[1];
        usleep(20000);
    }
    return "";
}

// The same line as the console shows it.
std::string ShownPonderMove(KivSession& kiv) {
    std::string line = kiv.WaitForPattern("\\): \\S+ \\(in Permanent Brain\\)\n");
    if (line.empty()) return "";
    return line.substr(3, line.find(' ', 3) - 3);
}

// Whether the console shows the engine's move after a "go": every test here
// waits for moves, and fails at once without them.
bool EngineCanPlay() {
    static const bool plays = RunScript("easy\nlevel fixed/0\ngo\n").find("\033[7mWhite(1): ") != std::string::npos;
    return plays;
}

class Engine : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EngineCanPlay()) << "the console shows no move after go"; }
};

void StartXboard(KivSession& kiv, const std::string& level = "40 1 0") {
    kiv.Send("xboard\nprotover 2\n");
    ASSERT_TRUE(kiv.WaitFor("feature done=1\n"));
    kiv.Send("new\nlevel " + level + "\n");
}

TEST_F(Engine, EngineTurnConsoleGoPrintsThinkingAndPlaysLegalMoves) {
    KivSession kiv;
    Game game;
    // Long enough that an iteration ends after the first second even on a loaded machine.
    kiv.Send("easy\npost\nlevel fixed/6\ngo\n");
    ASSERT_TRUE(kiv.WaitFor("It    Time   Score  principal Variation\n"));
    // After a second the thinking lines appear, in both forms (post mode).
    std::string thinking = kiv.WaitForPattern("[\r\n] ?\\d+ +[0-9:.]+ +[-+]\\d+\\.\\d{3}  1\\. \\S+");
    EXPECT_FALSE(thinking.empty()) << kiv.Output();
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. \\S+").empty());
    std::string played = kiv.WaitForPattern("\033\\[7mWhite\\(1\\): \\S+\033\\[0m\n");
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(game.Play(played.substr(14, played.find('\033', 4) - 14)));
    // A typed move is answered; "move" lines are for xboard only.
    kiv.Send("level fixed/0\ne5\n");
    EXPECT_FALSE(kiv.WaitForPattern("\033\\[7mWhite\\(2\\): \\S+\033\\[0m\nBlack\\(2\\): ").empty());
    kiv.CloseInput();
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_EQ(kiv.Output().find("\nmove "), std::string::npos);
}

TEST_F(Engine, EngineTurnXboardGameOfLegalMoves) {
    KivSession kiv;
    Game game;
    StartXboard(kiv, "0 0:05 0");
    kiv.Send("easy\ngo\n");
    for (int move = 0; move < 6; move++) {
        ASSERT_FALSE(EngineMove(kiv, game).empty()) << move;
        std::string reply = game.OtherMoveThan("");
        ASSERT_TRUE(game.Play(reply));
        kiv.Send(reply + "\n");
    }
    ASSERT_FALSE(EngineMove(kiv, game).empty());
    // Without a prompt and in xboard mode, nothing but level-0 lines show.
    EXPECT_EQ(kiv.Output().find("It    Time"), std::string::npos);
    EXPECT_EQ(kiv.Output().find("Black(1): "), std::string::npos);
}

TEST_F(Engine, EngineTurnMoveNowAndForce) {
    KivSession kiv;
    Game game;
    StartXboard(kiv, "1 10 0");  // ten minutes for each move
    kiv.Send("easy\ngo\n");
    usleep(500000);
    kiv.Send("?\n");
    EXPECT_FALSE(EngineMove(kiv, game, 3000).empty()) << "? plays at once";
    std::string reply = game.OtherMoveThan("");
    ASSERT_TRUE(game.Play(reply));
    kiv.Send(reply + "\n");
    // force during the engine's own search: an interface that sends it has
    // taken the game over, so no move comes, then or later.
    usleep(500000);
    kiv.Send("force\n");
    EXPECT_TRUE(kiv.WaitForPattern("move ", 1500).empty()) << "force ends the search without a move";
    reply = game.OtherMoveThan("");
    ASSERT_TRUE(game.Play(reply));
    kiv.Send(reply + "\n");
    EXPECT_TRUE(kiv.WaitForPattern("move ", 1500).empty()) << "force mode makes no moves";
    kiv.Send("go\n");
    usleep(300000);
    kiv.Send("?\n");
    EXPECT_FALSE(EngineMove(kiv, game, 3000).empty()) << "go plays again";
}

TEST_F(Engine, EngineTurnConsoleForcePlaysTheMoveFoundSoFar) {
    KivOptions options;
    options.terminal = true;
    KivSession kiv(options);
    kiv.Send("easy\nlevel fixed/30\ngo\n");
    ASSERT_TRUE(kiv.WaitFor("It    Time"));
    usleep(300000);
    kiv.Send("force\n");
    EXPECT_FALSE(kiv.WaitForPattern("\033\\[7mWhite\\(1\\): \\S+\033\\[0m\n", 3000).empty());
    kiv.Send("e5\n");  // force mode: the reply is a prompt, not a move
    EXPECT_TRUE(kiv.WaitFor("White(2): "));
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST_F(Engine, PonderingHitAnswersTheExpectedMove) {
    KivSession kiv;
    Game game;
    StartXboard(kiv);
    kiv.Send("hard\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    ASSERT_FALSE(EngineMove(kiv, game).empty());
    std::string expected = PonderMove(kiv);
    ASSERT_FALSE(expected.empty());
    usleep(300000);
    ASSERT_TRUE(game.Play(expected));
    kiv.Send(expected + "\n");
    ASSERT_FALSE(EngineMove(kiv, game, 10000).empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    std::string log = kiv.ReadFile("Kiv.log");
    EXPECT_NE(log.find("OK!\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(log, std::regex("PB Hit! \\(elapsed [0-9.e+-]+ secs\\)\n")));
    // The echo of the opponent's move, in the form of a prompt.
    EXPECT_NE(log.find("PB Hit!"), std::string::npos);
    EXPECT_LT(log.find("PB Hit!"), log.find("(2): " + expected + "\n"));
    EXPECT_EQ(kiv.Output().find("OK!"), std::string::npos) << "chatter stays off the xboard console";
}

TEST_F(Engine, PonderingMissPlaysTheOtherMoveAndAnswersIt) {
    KivSession kiv;
    Game game;
    StartXboard(kiv);
    kiv.Send("hard\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    ASSERT_FALSE(EngineMove(kiv, game).empty());
    std::string expected = PonderMove(kiv);
    ASSERT_FALSE(expected.empty());
    std::string other = game.OtherMoveThan(expected);
    ASSERT_TRUE(game.Play(other));
    kiv.Send(other + "\n");
    ASSERT_FALSE(EngineMove(kiv, game, 10000).empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_NE(kiv.ReadFile("Kiv.log").find("PB not Hit! Alternate move is " + other + "\n"), std::string::npos);
}

TEST_F(Engine, PonderingConsoleShowsTheMessagesOnATerminal) {
    KivOptions options;
    options.terminal = true;
    KivSession kiv(options);
    Game game;
    kiv.Send("level 40/1\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    std::string played = kiv.WaitForPattern("\033\\[7mBlack\\(1\\): \\S+\033\\[0m\n");
    ASSERT_FALSE(played.empty());
    ASSERT_TRUE(game.Play(played.substr(14, played.find('\033', 4) - 14)));
    std::string expected = ShownPonderMove(kiv);
    ASSERT_FALSE(expected.empty());
    usleep(300000);
    kiv.Send(expected + "\n");
    EXPECT_TRUE(kiv.WaitFor("OK!\n"));
    EXPECT_FALSE(kiv.WaitForPattern("PB Hit! \\(elapsed [0-9.e+-]+ secs\\)\n").empty());
    EXPECT_FALSE(kiv.WaitForPattern("White\\(2\\): " + expected + "\n").empty());
    EXPECT_FALSE(kiv.WaitForPattern("\033\\[7mBlack\\(2\\): \\S+\033\\[0m\n").empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST_F(Engine, PonderingEasyModeDoesNotPonder) {
    KivSession kiv;
    Game game;
    StartXboard(kiv);
    kiv.Send("easy\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    ASSERT_FALSE(EngineMove(kiv, game).empty());
    usleep(500000);
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_EQ(kiv.Output().find("Permanent Brain"), std::string::npos);
}

TEST_F(Engine, AnalysisSearchesUntilExitAndFollowsTheGame) {
    KivSession kiv;
    StartXboard(kiv);
    kiv.Send("post\nanalyze\n");
    // Thinking lines in xboard form from the start, the first move White's.
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. [^.]").empty());
    kiv.Send(".\n");
    EXPECT_FALSE(kiv.WaitForPattern("stat01: \\d+ \\d+ \\d+ \\d+ 20\n").empty());
    kiv.Send("e4\n");  // analysis goes on from the new position, Black to move
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. \\.\\. ").empty());
    kiv.Send("undo\n");
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. [^.]").empty());
    kiv.Send("e4\nnew\n");  // a new game during analysis is analysed too
    EXPECT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. [^.]").empty());
    kiv.Send("exit\n");
    usleep(300000);
    std::string before = kiv.Output();
    usleep(700000);
    EXPECT_EQ(kiv.Output(), before) << "no more thinking after exit";
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_EQ(kiv.Output().find("\nmove "), std::string::npos) << "analysis plays no move";
}

TEST_F(Engine, AnalysisEndOfInputEndsIt) {
    KivSession kiv;
    StartXboard(kiv);
    kiv.Send("analyze\n");
    usleep(300000);
    kiv.CloseInput();
    EXPECT_EQ(kiv.Finish(5000), 0);
}

TEST_F(Engine, AnalysisConsoleAnalysisReadsRedirectedInput) {
    // Outside xboard mode piped input waits for the end of a timed search,
    // but an analysis, which has no end of its own, still reads it.
    int status = -1;
    std::string output = RunScript("analyze\nd\nexit\nquit\n", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("I'll be back."), std::string::npos);
}

TEST_F(Engine, PonderingEndOfInputEndsIt) {
    KivSession kiv;
    Game game;
    StartXboard(kiv);
    kiv.Send("hard\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    ASSERT_FALSE(EngineMove(kiv, game).empty());
    ASSERT_FALSE(PonderMove(kiv).empty());
    kiv.CloseInput();
    EXPECT_EQ(kiv.Finish(5000), 0);
}

TEST_F(Engine, DuringSearchCommandsOnATerminal) {
    KivOptions options;
    options.terminal = true;
    KivSession kiv(options);
    kiv.Send("easy\nlevel fixed/30\ngo\n");
    ASSERT_TRUE(kiv.WaitFor("It    Time"));
    kiv.Send("d\n");  // shown at once, and the search goes on
    EXPECT_TRUE(kiv.WaitFor("          a   b   c   d   e   f   g   h\n", 3000));
    kiv.Send("level fixed/1\n");  // not allowed during a search: dropped
    kiv.Send("?\n");
    EXPECT_FALSE(kiv.WaitForPattern("\033\\[7mWhite\\(1\\): \\S+\033\\[0m\n", 3000).empty());
    kiv.Send("level 40/5\n");  // after the search it is read again
    EXPECT_TRUE(kiv.WaitFor("Timecontrol is 40 moves in 5 mins\n", 3000));
    EXPECT_EQ(kiv.Output().find("Timecontrol is 1 seconds"), std::string::npos);
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST_F(Engine, DuringSearchUndoAndNewAbortWithoutPlaying) {
    KivSession kiv;
    Game game;
    // One move in ten minutes: no search here ends on its own, and a ping
    // during one is answered only after it.
    StartXboard(kiv, "1 10 0");
    kiv.Send("post\neasy\nforce\ne4\ngo\n");
    ASSERT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. \\.\\. ").empty()) << "Black's search runs";
    kiv.Send("undo\nping 1\n");  // takes e4 back and ends the search: no move
    ASSERT_TRUE(kiv.WaitFor("pong 1\n"));
    kiv.Send("go\n");
    ASSERT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ 1\\. [^.]").empty()) << "White's search runs";
    kiv.Send("new\nping 2\n");
    ASSERT_TRUE(kiv.WaitFor("pong 2\n"));
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_EQ(kiv.Output().find("move "), std::string::npos);
}

TEST_F(Engine, KivLogHoldsEverythingButTheInterfaceLines) {
    KivSession kiv;
    Game game;
    StartXboard(kiv, "0 0:03 0");
    kiv.Send("post\nname Tester\nhelp\ne4\n");
    ASSERT_TRUE(game.Play("e4"));
    std::string move = EngineMove(kiv, game);
    ASSERT_FALSE(move.empty());
    ASSERT_FALSE(PonderMove(kiv).empty());
    ASSERT_FALSE(kiv.WaitForPattern("\n\\d+ -?\\d+ \\d+ \\d+ \\d").empty()) << "the pondering's thinking";
    kiv.Send(".\n");
    EXPECT_FALSE(kiv.WaitForPattern("\nstat01: \\d+ \\d+ \\d+ \\d+ \\d+\n").empty());
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    std::string output = kiv.Output();
    std::string log = kiv.ReadFile("Kiv.log");
    // On the console: the xboard lines; not the chatter.
    EXPECT_NE(output.find("move " + move + "\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(output, std::regex("\n\\d+ -?\\d+ \\d+ \\d+ \\d")));
    EXPECT_EQ(output.find("Your name is"), std::string::npos);
    EXPECT_EQ(output.find("show help"), std::string::npos);
    // In the log: everything printed, without the xboard lines.
    EXPECT_NE(log.find("feature done=1\n"), std::string::npos);
    EXPECT_NE(log.find("Your name is Tester\n"), std::string::npos);
    EXPECT_NE(log.find("show help\n"), std::string::npos);
    EXPECT_NE(log.find("It    Time   Score  principal Variation\n"), std::string::npos);
    EXPECT_NE(log.find("Nodes = "), std::string::npos);
    EXPECT_NE(log.find("(in Permanent Brain)\n"), std::string::npos);
    EXPECT_EQ(log.find("move " + move), std::string::npos);
    EXPECT_FALSE(std::regex_search(log, std::regex("(^|\n)\\d+ -?\\d+ \\d+ \\d+ ")));
    EXPECT_EQ(log.find("stat01"), std::string::npos);
    EXPECT_EQ(log.find('\r'), std::string::npos);
    EXPECT_EQ(log.find("protover"), std::string::npos) << "typed text is not logged";
}

}  // namespace
