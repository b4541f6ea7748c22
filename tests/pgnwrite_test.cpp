/*
 * Tests how a played game becomes PGN text, from the exact layout to what happens when the file
 * cannot be written. Most tests play SAN moves on a position, save it and compare the text read
 * back from a scratch directory; others load the saved game again or hand it to pgn-extract. The
 * autosave tests cover state that outlives a single call: the current game keeps its numbered file
 * until StartNewSaveFile lets it go, so that call has to come between two games and at the end of
 * each test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include "board/makemove.h"
#include "database/keyvaluedb.h"
#include "random_games.h"
#include "records/pgnread.h"
#include "records/pgnwrite.h"
#include "records_testing.h"

namespace {

class PgnWriteTest : public ScratchDirTest {
protected:
    // Saves the game the moves make from fen and returns the file's text.
    std::string SaveMoves(const std::string& moves, const char* fen = InitialFen) {
        Position* p = NewPosition(fen);
        PlaySan(p, moves);
        uint64_t key = p->HashKey;
        int ply = p->Ply;
        SaveGame(databases.eco, p, "game.pgn", engine.Players());
        // Saving has to leave the game as it was, because play goes on from the same position
        // afterwards.
        EXPECT_EQ(p->HashKey, key);
        EXPECT_EQ(p->Ply, ply);
        FreePosition(p);
        return ReadFile("game.pgn");
    }

    Engine engine;
};

// Whether text has a tag line "[<name> "<value>"]" whose value has the
// shape of pattern, where 9 stands for any digit.
bool HasTagShaped(const std::string& text, const std::string& name, const std::string& pattern) {
    std::string start = "[" + name + " \"";
    size_t at = text.find(start);
    if (at == std::string::npos) return false;
    // The three extra characters are the closing quote, the bracket and the newline. For
    // "9999.99.99" that makes 13, so a value longer than its pattern fails the next test.
    std::string value = text.substr(at + start.size(), pattern.size() + 3);
    if (value.substr(pattern.size()) != "\"]\n") return false;
    for (size_t i = 0; i < pattern.size(); i++)
        if (pattern[i] == '9' ? !isdigit(static_cast<unsigned char>(value[i])) : value[i] != pattern[i]) return false;
    return true;
}

// Covers castling, captures, checks and moves that need a file letter, such as Nbd7 and Rae8. It
// stops after White's 43rd move with no result, so the record ends in half a move pair and "*".
const char* LongGame =
    "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 c4 c6 cxb5 axb5 Nc3 Bb7 Bg5 b4 "
    "Nb1 h6 Bh4 c5 dxe5 Nxe4 Bxe7 Qxe7 exd6 Qf6 Nbd2 Nxd6 Nc4 Nxc4 Bxc4 Nb6 Ne5 Rae8 Bxf7+ Rxf7 Nxf7 Rxe1+ "
    "Qxe1 Kxf7 Qe3 Qg5 Qxg5 hxg5 b3 Ke6 a3 Kd6 axb4 cxb4 Ra5 Nd5 f3 Bc8 Kf2 Bf5 Ra7 g6 Ra6+ Kc5 Ke1 Nf4 g3 "
    "Nxh3 Kd2 Kb5 Rd6 Kc5 Ra6 Nf2 g4 Bd3 Re6";

TEST_F(PgnWriteTest, WritesTagsMovesAndResultInTheFixedLayout) {
    // Lines break only after a move, and each keeps its trailing blank. The first is 69 characters
    // long with that blank and ends inside move 7; the second has 67 after "13. Nc3 " and still
    // takes Bb7. Black's move at the start of a line gets no number of its own.
    EXPECT_EQ(WithoutClock(SaveMoves(LongGame)),
              "[Event \"Kiv game\"]\n"
              "[Site \"Your computer\"]\n"
              "[Date \"?\"]\n"
              "[Time \"?\"]\n"
              "[Round \"?\"]\n"
              "[White \"Opponent\"]\n"
              "[Black \"Kiv 0.8.7b\"]\n"
              "[Result \"*\"]\n"
              "\n"
              "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 \n"
              "d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 \n"
              "14. Bg5 b4 15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 \n"
              "Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6 23. Ne5 Rae8 24. Bxf7+ Rxf7 \n"
              "25. Nxf7 Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5 hxg5 29. b3 Ke6 30. a3 \n"
              "Kd6 31. axb4 cxb4 32. Ra5 Nd5 33. f3 Bc8 34. Kf2 Bf5 35. Ra7 g6 36. Ra6+ \n"
              "Kc5 37. Ke1 Nf4 38. g3 Nxh3 39. Kd2 Kb5 40. Rd6 Kc5 41. Ra6 Nf2 42. g4 \n"
              "Bd3 43. Re6 \n"
              "*\n"
              "\n");
}

TEST_F(PgnWriteTest, DateAndTimeAreTheLocalClock) {
    std::string text = SaveMoves("e4");
    EXPECT_TRUE(HasTagShaped(text, "Date", "9999.99.99")) << text;
    EXPECT_TRUE(HasTagShaped(text, "Time", "99:99:99")) << text;
}

TEST_F(PgnWriteTest, ResultTagAndResultLineFollowTheGameStatus) {
    struct Case {
        const char* moves;
        const char* tag;
        const char* last;
    } cases[] = {
        {"f3 e5 g4 Qh4#", "0-1", "1. f3 e5 2. g4 Qh4# \n0-1 {Black mates}\n\n"},
        {"e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7#", "1-0", "4. Qxf7# \n1-0 {White mates}\n\n"},
        {"Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", "1/2-1/2", "4. Ng1 Ng8 \n1/2-1/2 {Draw by repetition}\n\n"},
        {"e4", "*", "1. e4 \n*\n\n"},
    };
    // The third case is a draw because the starting position stands on the board at plies 0, 4 and
    // 8. The blank line in the searched text also proves that Result is the last tag.
    for (const Case& c : cases) {
        std::string text = SaveMoves(c.moves);
        EXPECT_NE(text.find(std::string("[Result \"") + c.tag + "\"]\n\n"), std::string::npos) << c.moves;
        EXPECT_TRUE(text.ends_with(c.last)) << text;
    }
}

TEST_F(PgnWriteTest, StalemateIsADraw) {
    // From b6 the queen covers a7, b7 and b8 but does not attack a8, so Black has no move and is
    // not in check.
    std::string text = SaveMoves("Qb6", "k7/8/2Q5/8/8/8/8/K7 w - -");
    EXPECT_NE(text.find("[Result \"1/2-1/2\"]"), std::string::npos);
    EXPECT_TRUE(text.ends_with("1. Qb6 \n1/2-1/2 {Stalemate}\n\n")) << text;
}

TEST_F(PgnWriteTest, NamesThePlayersBySide) {
    // The engine's side decides which tag gets its name; the layout test above shows it as Black
    // when nothing is set.
    engine.side = White;
    strcpy(engine.opponentName, "Hans");
    std::string text = SaveMoves("e4");
    EXPECT_NE(text.find("[White \"Kiv 0.8.7b\"]\n[Black \"Hans\"]\n"), std::string::npos);
}

TEST_F(PgnWriteTest, GameSetUpWithBlackToMoveStillStartsAtMoveOne) {
    // Numbers count half-moves from the start of the record, not from White's turn, so Black's e5
    // takes the place of a White move.
    std::string text = SaveMoves("e5 Nf3", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_NE(text.find("\n\n1. e5 Nf3 \n*\n"), std::string::npos) << text;
}

TEST_F(PgnWriteTest, NoMovesLeavesAnExistingFileUntouched) {
    WriteFile("game.pgn", "keep me");
    Position* p = NewPosition(InitialFen);
    // With no moves SaveGame must return before it opens the file, since opening it for writing
    // would already empty it. The second call shows that it creates no file either.
    SaveGame(databases.eco, p, "game.pgn", engine.Players());
    SaveGame(databases.eco, p, "new.pgn", engine.Players());
    FreePosition(p);
    EXPECT_EQ(ReadFile("game.pgn"), "keep me");
    EXPECT_FALSE(FileExists("new.pgn"));
}

TEST_F(PgnWriteTest, AFileThatCannotBeWrittenIsReported) {
    Position* p = NewPosition(InitialFen);
    PlaySan(p, "e4");
    // Starts as true so that the check below can pass only if the call returned false.
    bool saved = true;
    EXPECT_EQ(CaptureOutput([&] { saved = SaveGame(databases.eco, p, "no/such/dir/game.pgn", engine.Players()); }),
              "Couldn't write no/such/dir/game.pgn: No such file or directory\n");
    EXPECT_FALSE(saved);
    // A full disk shows only when the written text is flushed.
    EXPECT_EQ(CaptureOutput([&] { saved = SaveGame(databases.eco, p, "/dev/full", engine.Players()); }),
              "Couldn't write /dev/full: No space left on device\n");
    EXPECT_FALSE(saved);
    EXPECT_EQ(p->Ply, 1);
    FreePosition(p);
}

TEST_F(PgnWriteTest, EcoTagCarriesTheCodeOfTheDeepestClassifiedPosition) {
    // A heading line gives code and name, and the line after it the moves that lead to the
    // classified position.
    WriteFile("eco.txt", "ECO B20 Sicilian Defense\n1. e4 c5\nECO C20 King's Pawn Game\n1. e4 e5\n");
    CaptureOutput([this] { BuildEcoDatabase(databases.eco, "eco.txt"); });
    // The position after Nf3 is not in the database, so the code comes from the one before it,
    // after 1. e4 c5. In the second game no position is classified and the tag is left out.
    EXPECT_NE(SaveMoves("e4 c5 Nf3").find("[Round \"?\"]\n[ECO \"B20\"]\n[White "), std::string::npos);
    EXPECT_EQ(SaveMoves("d4 d5").find("[ECO "), std::string::npos);
}

TEST_F(PgnWriteTest, SavedGamesLoadBackWithTheSameMoves) {
    for (uint64_t seed = 1; seed <= 20; seed++) {
        Position* game = nullptr;
        RandomGame(seed, 150, [&](Position* p, int) {
            FreePosition(game);
            // Each call replaces the copy, so the one that remains is the last position reached,
            // with the log of its moves.
            game = CopyPosition(p);
        });
        SaveGame(databases.eco, game, "game.pgn", engine.Players());
        Position* loaded = NewPosition(InitialFen);
        LoadGame(loaded, "game.pgn");
        // Has to stop the test on a difference, because the loop reads both logs up to this ply.
        ASSERT_EQ(loaded->Ply, game->Ply) << seed;
        for (int i = 0; i < game->Ply; i++) ASSERT_EQ(loaded->GameLog[i].Move, game->GameLog[i].Move) << seed;
        EXPECT_EQ(loaded->HashKey, game->HashKey);
        FreePosition(loaded);
        FreePosition(game);
    }
}

TEST_F(PgnWriteTest, PgnExtractAcceptsSavedGames) {
    const char* checker = "/usr/games/pgn-extract";
    if (!FileExists(checker)) checker = "/usr/bin/pgn-extract";
    if (!FileExists(checker)) GTEST_SKIP() << "pgn-extract is not installed";
    // The games can simply be joined, because each saved text ends in a blank line.
    std::string all;
    for (const char* moves : {LongGame, "f3 e5 g4 Qh4#", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", "e4 d5 exd5 Qxd5 Nc3"})
        all += SaveMoves(moves);
    for (uint64_t seed = 100; seed < 110; seed++) {
        Position* game = nullptr;
        RandomGame(seed, 400, [&](Position* p, int) {
            FreePosition(game);
            game = CopyPosition(p);
        });
        SaveGame(databases.eco, game, "game.pgn", engine.Players());
        FreePosition(game);
        all += ReadFile("game.pgn");
    }
    WriteFile("all.pgn", all);
    // With -r pgn-extract only checks the games and with -s it prints no progress, so whatever
    // lands in check.txt is a complaint.
    std::string command = std::string(checker) + " -s -r all.pgn > check.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(ReadFile("check.txt"), "");
}

class AutoSaveTest : public ScratchDirTest {
protected:
    void TearDown() override {
        // The held save file belongs to the process and not to the fixture, so without this the
        // next test would go on with the file of this one.
        StartNewSaveFile();
        ScratchDirTest::TearDown();
    }

    Engine engine;
};

// Each game claims the first free number at its first save and holds its
// file for as long as it goes on; a file of another game is never written.
TEST_F(AutoSaveTest, EachGameClaimsTheFirstFreeNumberAndHoldsItsFile) {
    // Takes number 1 in advance: the first game must get 000, and the second has to skip to 002.
    WriteFile("save_001.pgn", "another game");
    Position* p = NewPosition(InitialFen);
    AutoSaveGame(databases.eco, p, engine.Players());
    EXPECT_FALSE(FileExists("save_000.pgn")) << "a game without moves claims nothing";
    PlaySan(p, "e4");
    AutoSaveGame(databases.eco, p, engine.Players());
    PlaySan(p, "e5");
    AutoSaveGame(databases.eco, p, engine.Players());
    // Each save rewrites the whole file from its start.
    std::string saved = ReadFile("save_000.pgn");
    EXPECT_TRUE(saved.starts_with("[Event \"Kiv game\"]\n")) << saved;
    EXPECT_TRUE(saved.ends_with("\n\n1. e4 e5 \n*\n\n")) << saved;
    // Zero bytes would appear if the file were cut to nothing while the write position stayed at
    // its old end.
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    int lock = -1;
    // The holder is this same process, so the claim has to count against a second opening of the
    // file too. On true, lock is left alone.
    EXPECT_TRUE(HeldByAnotherKiv("save_000.pgn", &lock));
    EXPECT_EQ(lock, -1);
    StartNewSaveFile();
    FreePosition(p);
    p = NewPosition(InitialFen);
    PlaySan(p, "d4");
    AutoSaveGame(databases.eco, p, engine.Players());
    FreePosition(p);
    EXPECT_TRUE(ReadFile("save_002.pgn").ends_with("\n\n1. d4 \n*\n\n")) << ReadFile("save_002.pgn");
    EXPECT_EQ(ReadFile("save_001.pgn"), "another game");
    EXPECT_TRUE(ReadFile("save_000.pgn").ends_with("1. e4 e5 \n*\n\n"));
    // The first game's file is free now: a learner may take it.
    EXPECT_FALSE(HeldByAnotherKiv("save_000.pgn", &lock));
    // On false the caller receives an open descriptor and has to close it.
    EXPECT_GE(lock, 0);
    close(lock);
}

// A disk that is full (here: a file-size limit) stops the saves; the game
// goes on and the user is told once.
TEST_F(AutoSaveTest, AFailureIsToldOnce) {
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit tiny = before;
    // The tags alone are longer than 100 bytes, so the first save already fails. Only the soft
    // limit is lowered, which lets the test raise it again.
    tiny.rlim_cur = 100;
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with "File too large" instead.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Position* p = NewPosition(InitialFen);
    PlaySan(p, "e4 e5 Nf3 Nc6");
    std::string text = CaptureOutput([this, p] {
        AutoSaveGame(databases.eco, p, engine.Players());
        AutoSaveGame(databases.eco, p, engine.Players());
    });
    // The limit holds for the whole process, so it is lifted before anything else writes, and
    // before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previousHandler);
    // Two saves were tried but the message appears once, so the failure is remembered between
    // calls.
    EXPECT_EQ(text, "Couldn't save the game to save_000.pgn: File too large\n");
    EXPECT_EQ(p->Ply, 4);
    FreePosition(p);
}

}  // namespace
