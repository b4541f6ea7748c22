// Polyglot books through the real binary: books made by Polyglot's own
// make-book, set in the configuration file, played from and listed, and
// checked against Polyglot reading the same book.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "../records_testing.h"

namespace {

constexpr const char* PolyglotProgram = "/usr/games/polyglot";
constexpr const char* UciEngine = "/usr/games/stockfish";

// A sample of master games in the repository: enough for a book line of
// more than eight plies.
constexpr const char* MasterGames = KIV_SOURCE_DIR "/data/masters_sample.pgn";

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

bool RunInDir(const std::string& dir, const std::string& command) {
    return system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// The moves Polyglot plays from its book, both sides, from the initial
// position, with the book's best move each time: the line ends at the first
// move its engine has to find. Coordinates as Polyglot writes them.
std::vector<std::string> PolyglotBookLine(const std::string& dir, const std::string& book) {
    std::string input = "xboard\nprotover 2\nnew\nsd 1\nforce\n";
    for (int i = 0; i < 60; i++) input += "go\nforce\n";
    WriteFile(dir + "/polyglot.in", input + "quit\n");
    RunInDir(dir, std::string("timeout 60 ") + PolyglotProgram + " -noini -ec " + UciEngine +
                      " -log true -lf polyglot.log -pg Book=true -pg BookFile=" + book +
                      " -pg BookRandom=false < polyglot.in");
    std::istringstream log(FileText(dir + "/polyglot.log"));
    std::vector<std::string> line;
    bool fromBook = false;
    for (std::string text; std::getline(log, text);) {
        if (text.find("*BOOK MOVE*") != std::string::npos) fromBook = true;
        size_t at = text.find("Adapter->GUI: move ");
        if (at == std::string::npos) continue;
        if (!fromBook) break;
        line.push_back(text.substr(at + 19));
        fromBook = false;
    }
    return line;
}

// The moves Kiv announced as book moves, in SAN.
std::vector<std::string> KivBookMoves(const std::string& output) {
    std::vector<std::string> moves;
    const std::string mark = "Book move found: ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        size_t end = output.find('\n', at);
        std::string text = output.substr(at, end - at);
        moves.push_back(text.substr(text.rfind(' ') + 1));
    }
    return moves;
}

std::vector<std::string> ToSan(const std::vector<std::string>& coordinates) {
    std::vector<std::string> san;
    Position* p = NewPosition(InitialFen);
    for (const std::string& text : coordinates) {
        int move = ParseCoordinates(p, text.c_str());
        if (!move) break;
        san.push_back(MoveToSAN(p, move));
        MakeMove(p, move);
    }
    FreePosition(p);
    return san;
}

TEST(PolyglotBookGame, KivPlaysTheMasterBookAsPolyglotReadsItAndLeavesItWhereItEnds) {
    if (access(PolyglotProgram, X_OK) != 0 || access(UciEngine, X_OK) != 0)
        GTEST_SKIP() << "polyglot or its engine is not installed";
    ScratchDirectory scratch;
    const std::string& dir = scratch.Path();
    ASSERT_TRUE(RunInDir(dir, std::string(PolyglotProgram) + " make-book -pgn '" + MasterGames + "' -bin masters.bin"));
    std::vector<std::string> expected = ToSan(PolyglotBookLine(dir, "masters.bin"));
    ASSERT_GE(expected.size(), 8u);

    WriteFile(dir + "/.kivrc", "polyglot=masters.bin\npolyglotchoice=best\n");
    std::string input = "easy\nlevel fixed/1\n";
    for (size_t i = 0; i <= expected.size(); i++) input += "go\n";
    std::string run = RunScript(input + "quit\n", nullptr, {.dir = dir});
    EXPECT_EQ(KivBookMoves(run), expected) << run;
    // The move after the book's last one is Kiv's own: searched and played.
    size_t last = run.rfind("Book move found: ");
    ASSERT_NE(last, std::string::npos);
    size_t ply = expected.size();
    std::string next = std::string("\033[7m") + (ply % 2 ? "Black(" : "White(") + std::to_string(ply / 2 + 1) + "): ";
    size_t searched = run.find("It    Time   Score  principal Variation\n", last);
    EXPECT_NE(searched, std::string::npos) << run;
    EXPECT_NE(run.find(next, searched), std::string::npos) << run;
}

// Three games of a few moves each, made into a book by Polyglot: White's
// weights from the initial position are 2 x wins + draws, 1. e4 3, 1. d4 2,
// 1. c4 2; after 1. e4 only c5 (a draw) is left, e5 lost and was dropped.
const std::string SmallGames = Game("[Result \"1-0\"]\n", "1. e4 e5 2. Nf3 1-0") +
                               Game("[Result \"1/2-1/2\"]\n", "1. e4 c5 1/2-1/2") +
                               Game("[Result \"0-1\"]\n", "1. d4 d5 0-1") + Game("[Result \"1-0\"]\n", "1. d4 d5 1-0") +
                               Game("[Result \"1-0\"]\n", "1. c4 1-0");

class PolyglotBookSession : public testing::Test {
protected:
    void SetUp() override {
        if (access(PolyglotProgram, X_OK) != 0) GTEST_SKIP() << "polyglot is not installed";
        WriteFile(dir_ + "/games.pgn", SmallGames);
        ASSERT_TRUE(RunInDir(dir_, std::string(PolyglotProgram) +
                                       " make-book -pgn games.pgn -bin small.bin -min-game 1"));
    }
    std::string Run(const std::string& settings, const std::string& input) {
        WriteFile(dir_ + "/.kivrc", settings);
        return RunScript(input, nullptr, {.dir = dir_});
    }
    ScratchDirectory scratch_;
    const std::string& dir_ = scratch_.Path();
};

TEST_F(PolyglotBookSession, TheBookCommandListsTheBookAndTheEngineDrawsByWeight) {
    std::string run = Run("polyglot=small.bin\n", "book\nforce\ne4\nbook\ngo\nquit\n");
    EXPECT_NE(run.find("Polyglot book small.bin: 6 entries.\n"), std::string::npos) << run;
    EXPECT_NE(run.find("\t move weight prop\n"
                              "\t   e4      3  43\n"
                              "\t   d4      2  29\n"
                              "\t   c4      2  29\n"
                              "\n"),
              std::string::npos)
        << run;
    // As Black after 1. e4 the engine answers from the book.
    EXPECT_NE(run.find("\t move weight prop\n\t   c5      1 100\n\n"), std::string::npos) << run;
    EXPECT_NE(run.find("Book move found: 1. .. c5\n\033[7mBlack(1): c5\033[0m\n"), std::string::npos)
        << run;

    // Weighted: over several starts every White move of the book is played, and only those.
    std::string input = "easy\n";
    for (int i = 0; i < 30; i++) input += "go\nnew\n";
    std::string weighted = Run("polyglot=small.bin\npolyglotchoice=weighted\n", input + "quit\n");
    EXPECT_EQ(Count(weighted, "Book move found: 1. "), 30) << weighted;
    for (const char* move : {"e4", "d4", "c4"})
        EXPECT_GT(Count(weighted, std::string("Book move found: 1. ") + move + "\n"), 0) << move;
}

// What an interface sets: the book file and best-move choice, through either protocol.
TEST_F(PolyglotBookSession, InterfacesNameTheBookAndTheChoice) {
    std::string uci = Run("", "uci\nsetoption name BookFile value small.bin\nsetoption name Best Book Move value true\n"
                              "position startpos\ngo wtime 60000 btime 60000\nisready\n"
                              "position startpos moves e2e4\ngo wtime 60000 btime 60000\nisready\n"
                              "setoption name BookFile value missing.bin\nisready\nquit\n");
    EXPECT_NE(uci.find("bestmove e2e4\n"), std::string::npos) << uci;
    EXPECT_NE(uci.find("bestmove c7c5\n"), std::string::npos) << uci;
    EXPECT_NE(uci.find("info string Polyglot book missing.bin refused: it cannot be opened (No such file or "
                       "directory).\n"),
              std::string::npos)
        << uci;
    std::string xboard = Run("", "xboard\nprotover 2\noption BookFile=small.bin\noption Best Book Move=1\n"
                                 "new\nlevel 40 5 0\ngo\nquit\n");
    EXPECT_NE(xboard.find("move e2e4\n"), std::string::npos) << xboard;
}

TEST_F(PolyglotBookSession, ARefusedBookIsReportedAtTheStartAndBookDbServesAsBefore) {
    WriteFile(dir_ + "/broken.bin", FileText(dir_ + "/small.bin").substr(0, 40));
    std::string run = Run("polyglot=broken.bin\n", "book\nquit\n");
    size_t refused = run.find("Polyglot book broken.bin refused: its size is not a whole number of "
                                     "16-byte entries.\n");
    ASSERT_NE(refused, std::string::npos) << run;
    EXPECT_LT(refused, run.find("White(1): "));
    EXPECT_NE(run.find("\tmove    count  win loss draw av. elo prop\n\n"), std::string::npos) << run;
}

}  // namespace
