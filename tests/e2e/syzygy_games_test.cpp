// Games through UCI between Kiv with the Syzygy tables and Stockfish
// without them, from endings the tables call won for Kiv (it mates within
// the fifty-move rule) or drawn with Kiv defending (it holds the draw).
// Every move of Kiv's is checked against the tables as the game goes.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/movegen.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/status.h"
#include "tablebase/syzygy.h"
#include "tests/programs.h"
#include "tests/syzygy_tables.h"

namespace {

// One UCI engine of a game.
class Player {
public:
    Player(const std::string& program, const std::vector<std::string>& options)
        : session_(KivOptions{.program = program}) {
        session_.Send("uci\n");
        EXPECT_TRUE(session_.WaitFor("uciok\n"));
        for (const std::string& o : options) session_.Send("setoption name " + o + "\n");
        session_.Send("isready\n");
        EXPECT_TRUE(session_.WaitFor("readyok\n")) << session_.Output();
    }
    ~Player() { session_.Send("quit\n"); }

    // Its move in the position of start and moves, in UCI text ("" when none came).
    std::string Move(const std::string& start, const std::string& moves, int milliseconds) {
        session_.Send("position fen " + start + (moves.empty() ? "" : " moves" + moves) + "\ngo movetime " +
                      std::to_string(milliseconds) + "\n");
        std::string line = session_.WaitForPattern("bestmove \\S+", 20000);
        return line.empty() ? "" : line.substr(9);
    }
    const std::string& Output() { return session_.Output(); }

private:
    KivSession session_;
};

struct Ending {
    const char* what;
    const char* fen;
    int kivOutcome;  // by the tables, for Kiv, who is to move
};

// Plays the ending out: Kiv moves first. The moves of Kiv are checked on
// the way: a won position stays won within the fifty-move count (its
// distance to zeroing and the count add up to 100 at most), a drawn one
// drawn. Returns the game's result text.
std::string PlayOut(const Ending& e, Player& kiv, Player& opponent, int* plies) {
    Position* p = NewPosition(e.fen);
    const int kivSide = p->ToMove;
    std::string moves;
    const char* result = nullptr;
    for (*plies = 0; *plies < 300 && !result; ++*plies) {
        const bool kivToMove = p->ToMove == kivSide;
        std::string text = (kivToMove ? kiv : opponent).Move(e.fen, moves, kivToMove ? 60 : 40);
        int move = text.size() >= 4 ? ParseCoordinates(p, text.c_str()) : 0;
        if (!move || !LegalAfterMake(p, move)) {
            ADD_FAILURE() << e.what << ": " << (kivToMove ? "Kiv" : "Stockfish") << " played " << text << " after"
                          << moves << "\n" << kiv.Output();
            break;
        }
        MakeMove(p, move);
        moves += " " + text;
        result = GameResult(p);
        if (!kivToMove || result) continue;
        int wdl = 0, dtz = 0;
        const bool holds = ProbeSyzygyWdl(p, &wdl);
        if (!holds) continue;  // bare kings
        if (e.kivOutcome == WdlWin) {
            EXPECT_EQ(wdl, WdlLoss) << e.what << ": after" << moves;
            EXPECT_TRUE(ProbeSyzygyDtz(p, &dtz)) << e.what;
            EXPECT_LE(-dtz + p->LogTop->Reversible, 100) << e.what << ": after" << moves;
        } else {
            EXPECT_LE(wdl, WdlDraw) << e.what << ": after" << moves;
        }
    }
    std::string text = result ? result : "unfinished";
    FreePosition(p);
    return text;
}

TEST(SyzygyGames, KivConvertsWinsAndHoldsDrawsAgainstStockfishWithoutTables) {
    const std::string stockfish = InstalledProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "stockfish not installed";
    testing::internal::CaptureStdout();
    LoadSyzygy(ShippedSyzygyDirectory());
    testing::internal::GetCapturedStdout();
    const Ending endings[] = {
        {"KRvKB won", "k5b1/8/4K2R/8/8/8/8/8 w - - 0 1", WdlWin},
        {"KRvKN won", "6k1/7R/8/8/8/7K/8/7n w - - 0 1", WdlWin},
        {"KBNvK", "7K/8/8/8/7B/8/Nk6/8 w - - 0 1", WdlWin},
        {"KQvKR", "4Q3/8/5K2/5r2/5k2/8/8/8 w - - 0 1", WdlWin},
        {"KPvK", "8/8/8/k7/8/8/K4P2/8 w - - 0 1", WdlWin},
        {"KQvKR as Black", "8/8/8/5K2/5R2/5k2/8/4q3 b - - 0 1", WdlWin},
        {"KRvKB drawn", "1R6/8/2K5/8/k7/8/8/3b4 b - - 0 1", WdlDraw},
        {"KRvKN drawn", "1R6/8/2K5/8/k7/8/8/3n4 b - - 0 1", WdlDraw},
        {"KPvK drawn", "k7/8/8/8/8/8/P7/3K4 b - - 0 1", WdlDraw},
    };
    for (const Ending& e : endings) {
        Position* start = NewPosition(e.fen);
        int wdl = 99;
        ASSERT_TRUE(ProbeSyzygyWdl(start, &wdl)) << e.what;
        ASSERT_EQ(wdl, e.kivOutcome) << e.what;
        const bool kivWhite = start->ToMove == White;
        FreePosition(start);

        Player kiv(KIV_BINARY, {"Hash value 16", "SyzygyPath value " + ShippedSyzygyDirectory()});
        Player opponent(stockfish, {"Hash value 16", "Threads value 1"});
        int plies = 0;
        std::string result = PlayOut(e, kiv, opponent, &plies);
        if (e.kivOutcome == WdlWin)
            EXPECT_EQ(result, kivWhite ? "1-0 {White mates}" : "0-1 {Black mates}") << e.what;
        else
            EXPECT_EQ(result.substr(0, 7), "1/2-1/2") << e.what << ": " << result;
        RecordProperty(e.what, result + " in " + std::to_string(plies) + " plies");
        EXPECT_NE(kiv.Output().find("info string Found 35 Syzygy tables"), std::string::npos);
        EXPECT_NE(kiv.Output().find(" tbhits 1 "), std::string::npos) << e.what;
    }
    LoadSyzygy("");
}

}  // namespace
