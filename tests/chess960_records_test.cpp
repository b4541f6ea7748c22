// Chess960 games as PGN: saved with their variant and start position,
// loaded and annotated from there, no ECO code.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/chess960.h"
#include "board/fen.h"
#include "records/annotatedpgn.h"
#include "records/pgnwrite.h"
#include "records_testing.h"

namespace {

class Chess960Records : public ScratchDirTest {
protected:
    Engine engine;
};

// Random Chess960 games that castle where they can: saved, then loaded,
// they have the same moves, keys and start.
TEST_F(Chess960Records, SavedGamesLoadBack) {
    std::mt19937_64 random(28);
    int castlings = 0;
    for (int game = 0; game < 30; game++) {
        int number = static_cast<int>(random() % Chess960Positions);
        Position* p = NewPosition(Chess960StartFen(number).c_str(), true);
        for (int ply = 0; ply < 120; ply++) {
            int moves[MaxMoves];
            int count = GenLegal(p, moves);
            if (!count) break;
            int move = moves[random() % count];
            for (int i = 0; i < count; i++)
                if (moves[i] & MoveCastleAny) move = moves[i];
            castlings += (move & MoveCastleAny) != 0;
            MakeMove(p, move);
        }
        ASSERT_TRUE(SaveGame(databases.eco, p, "game.pgn", engine.Players()));
        std::string text = ReadFile("game.pgn");
        EXPECT_NE(text.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"" + Chess960StartFen(number) + "\"]\n\n"),
                  std::string::npos)
            << text;
        Position* loaded = NewPosition(InitialFen);
        ASSERT_TRUE(LoadGame(loaded, "game.pgn"));
        EXPECT_TRUE(loaded->Chess960);
        ASSERT_EQ(loaded->Ply, p->Ply) << text;
        for (int i = 0; i < p->Ply; i++) ASSERT_EQ(loaded->GameLog[i].Move, p->GameLog[i].Move) << text;
        EXPECT_EQ(PositionFen(loaded), PositionFen(p));
        FreePosition(loaded);
        FreePosition(p);
    }
    EXPECT_GT(castlings, 20);
}

// A game set up with Black to move numbers its first move "1...", as its
// FEN tag says; the half-move clock of the FEN comes along.
TEST_F(Chess960Records, AGameFromBlackToMove) {
    const std::string fen = "r5kr/pppppppp/8/8/8/4P3/PPPP1PPP/R5KR b HAha - 3 1";
    Position* p = NewPosition(fen.c_str(), true);
    p->GameLog[0].Reversible = 3;
    PlaySan(p, "O-O-O e4 e5 O-O");
    ASSERT_TRUE(SaveGame(databases.eco, p, "game.pgn", engine.Players()));
    std::string text = ReadFile("game.pgn");
    EXPECT_NE(text.find("[FEN \"" + fen + "\"]\n\n1... O-O-O 2. e4 e5 3. O-O \n*\n"), std::string::npos) << text;
    Position* loaded = NewPosition(InitialFen);
    ASSERT_TRUE(LoadGame(loaded, "game.pgn"));
    EXPECT_EQ(PositionFen(loaded), PositionFen(p));
    FreePosition(loaded);
    FreePosition(p);
}

// The Variant tag's spellings; a variant Kiv does not play, or a start it
// cannot play from, loads nothing and leaves the game.
TEST_F(Chess960Records, TheVariantTagDecidesHowTheGameIsRead) {
    for (const char* variant : {"Chess960", "chess 960", "Fischerandom", "Fischer Random", "FRC"}) {
        WriteFile("g.pgn", std::string("[Variant \"") + variant + "\"]\n[FEN \"4k3/8/8/8/8/8/8/RK5R w HA - 0 1\"]\n\n"
                           "1. O-O-O Kf7 2. Rh7+ *\n");
        Position* p = NewPosition(InitialFen);
        ASSERT_TRUE(LoadGame(p, "g.pgn")) << variant;
        EXPECT_EQ(PositionFen(p), "8/5k1R/8/8/8/8/8/2KR4 b - - 2 2") << variant;
        FreePosition(p);
    }
    // Chess960 without a FEN: the standard array, as Chess960.
    WriteFile("g.pgn", "[Variant \"Chess960\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *\n");
    Position* p = NewPosition(InitialFen);
    ASSERT_TRUE(LoadGame(p, "g.pgn"));
    EXPECT_TRUE(p->Chess960);
    EXPECT_EQ(p->Ply, 7);
    FreePosition(p);
    const char* refused[][2] = {
        {"[Variant \"Crazyhouse\"]\n\n1. e4 *\n", "The game is of a variant Kiv does not play.\n"},
        {"[Variant \"Chess960\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 w K - 0 1\"]\n\n1. Kd1 *\n",
         "The game's FEN tag is no position to play from (a castling right without its rook): "
         "4k3/8/8/8/8/8/8/R3K3 w K - 0 1\n"},
    };
    for (const auto& c : refused) {
        WriteFile("g.pgn", c[0]);
        Position* q = NewPosition(InitialFen);
        bool loaded = true;
        EXPECT_EQ(CaptureOutput([&] { loaded = LoadGame(q, "g.pgn"); }), c[1]);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(q->Chess960);
        EXPECT_EQ(q->Ply, 0);
        FreePosition(q);
    }
}

// A Chess960 game has no ECO code (the codes name standard openings), and
// its annotation carries its variant and start.
TEST_F(Chess960Records, NoEcoCodeAndAnnotatedTags) {
    WriteFile("eco.txt", "ECO C20 King's Pawn Game\n1. e4 e5\n");
    CaptureOutput([this] { BuildEcoDatabase(databases.eco, "eco.txt"); });
    Position* p = NewPosition(InitialFen, true);
    PlaySan(p, "e4 e5");
    char eco[EcoTextSize];
    EXPECT_FALSE(GameEcoCode(databases.eco, p, eco));
    ASSERT_TRUE(SaveGame(databases.eco, p, "game.pgn", engine.Players()));
    EXPECT_EQ(ReadFile("game.pgn").find("[ECO"), std::string::npos);
    FreePosition(p);

    Position* start = NewPosition(Chess960StartFen(0).c_str(), true);
    FILE* out = fopen("anno.pgn", "w");
    ASSERT_NE(out, nullptr);
    AnnotatedGame game;
    BeginAnnotatedGame(&game, out, "[Event \"x\"]\n[Variant \"fischerandom\"]\n[FEN \"whatever\"]\n", "*", start);
    WriteAnnotatedMove(&game, start, ParseSAN("e4", start), nullptr, SearchRequest{});
    EndAnnotatedGame(&game);
    fclose(out);
    EXPECT_EQ(ReadFile("anno.pgn"), "[Event \"x\"]\n[Result \"*\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"" +
                                        Chess960StartFen(0) + "\"]\n\n1. e4 *\n\n");
    FreePosition(start);
}

}  // namespace
