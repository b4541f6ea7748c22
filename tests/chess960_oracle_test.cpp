#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/chess960.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board_fixture.h"
#include "programs.h"

namespace {

// Random Chess960 games, every position given to Stockfish: each of Kiv's
// moves is in the oracle's list of legal moves and the other way round, and
// the FEN after every move is the oracle's (its "d" shows it). The half-move
// clock is left out: Kiv's restarts at castling, as its fifty-move count does.
TEST(Chess960, RandomGamesAgreeWithStockfish) {
    const std::string engine = InstalledProgram("stockfish");
    if (engine.empty()) GTEST_SKIP() << "stockfish not installed";

    struct Game {
        std::string start;
        std::vector<std::string> moves;             // in king-takes-rook text
        std::vector<std::set<std::string>> legal;   // before each move, and at the end
        std::vector<std::string> fens;              // after each move
    };
    std::vector<Game> games;
    std::mt19937_64 random(960);
    int positions = 0;
    for (int g = 0; g < 24; g++) {
        Game game;
        game.start = Chess960StartFen(static_cast<int>(random() % 960));
        PositionPtr p(NewPosition(game.start.c_str(), true));
        for (int ply = 0; ply <= 200; ply++) {
            int moves[MaxMoves];
            int count = GenLegal(p.get(), moves);
            std::set<std::string> texts;
            for (int i = 0; i < count; i++) {
                std::string t = MoveToChess960Text(p.get(), moves[i]);
                if (t.size() == 5) t[4] = static_cast<char>(t[4] - 'A' + 'a');
                texts.insert(t);
            }
            game.legal.push_back(texts);
            positions++;
            if (!count || ply == 200) break;
            // Castling whenever it can, so that games castle in every way.
            int move = moves[random() % count];
            for (int i = 0; i < count; i++)
                if ((moves[i] & MoveCastleAny) && random() % 2) move = moves[i];
            std::string t = MoveToChess960Text(p.get(), move);
            if (t.size() == 5) t[4] = static_cast<char>(t[4] - 'A' + 'a');
            game.moves.push_back(t);
            MakeMove(p.get(), move);
            std::string fen = PositionFen(p.get());
            game.fens.push_back(fen);
        }
        games.push_back(game);
    }
    ASSERT_GT(positions, 4000);

    // Two runs of the oracle: its perft runs on a thread of its own, so that
    // its "d" would not wait for it.
    auto run = [&](bool boards, auto&& read) {
        // A name of this process's own: other test runs may be at it too.
        std::string script = testing::TempDir() + "kiv_stockfish960_" + std::to_string(getpid()) + ".txt";
        FILE* in = fopen(script.c_str(), "w");
        ASSERT_NE(in, nullptr);
        fprintf(in, "uci\nsetoption name UCI_Chess960 value true\n");
        for (const Game& game : games) {
            std::string line = "position fen " + game.start + " moves";
            if (!boards) fprintf(in, "%s\ngo perft 1\n", line.c_str());
            for (const std::string& move : game.moves) {
                line += " " + move;
                fprintf(in, boards ? "%s\nd\n" : "%s\ngo perft 1\n", line.c_str());
            }
        }
        fprintf(in, "quit\n");
        fclose(in);
        FILE* out = popen((std::string(engine) + " < " + script).c_str(), "r");
        ASSERT_NE(out, nullptr);
        char text[512];
        while (fgets(text, sizeof text, out) && !HasFatalFailure()) read(std::string(text));
        pclose(out);
        remove(script.c_str());
    };

    size_t game = 0, index = 0;
    std::set<std::string> theirs;
    int compared = 0;
    run(false, [&](const std::string& l) {
        if (game >= games.size()) return;
        if (l.rfind("Nodes searched", 0) == 0) {
            EXPECT_EQ(theirs, games[game].legal[index]) << games[game].start << " ply " << index;
            compared++;
            theirs.clear();
            if (++index == games[game].legal.size()) game++, index = 0;
        } else if (size_t colon = l.find(": "); colon != std::string::npos && colon >= 4 && colon <= 5) {
            theirs.insert(l.substr(0, colon));
        }
    });
    EXPECT_EQ(compared, positions);

    // Field 5 of a FEN (the half-move clock) is not compared.
    auto withoutClock = [](const std::string& fen) {
        size_t number = fen.rfind(' ');
        return fen.substr(0, fen.rfind(' ', number - 1)) + fen.substr(number);
    };
    game = index = 0;
    int fens = 0;
    run(true, [&](const std::string& l) {
        if (game >= games.size() || l.rfind("Fen: ", 0) != 0) return;
        std::string fen = l.substr(5, l.find_last_not_of("\r\n") - 4);
        EXPECT_EQ(withoutClock(games[game].fens[index]), withoutClock(fen)) << "game " << game << " ply " << index + 1;
        fens++;
        if (++index == games[game].fens.size()) game++, index = 0;
    });
    EXPECT_EQ(fens, positions - static_cast<int>(games.size()));
}

}  // namespace
