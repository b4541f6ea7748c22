// Reading and writing game records through the real binary: files that must
// not be read, lines without end, a missing or unwritable file, and the
// autosave files of two engines in one directory.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "../records_testing.h"

namespace {

class RecordsFilesTest : public ScratchDirTest {
protected:
    std::string Run(const std::string& input, int* status = nullptr) {
        return RunScript(input, status, {.dir = Dir()});
    }
};

// Readers that would meet their own output (the log grows while they read,
// nsolved.epd is emptied before it is read) or a file without end refuse.
TEST_F(RecordsFilesTest, OwnOutputFilesAndEndlessFilesAreNotRead) {
    WriteFile("nsolved.epd", "8/8/8/4k3/8/8/8/R3K3 w - - bm Ra8;\n");
    ASSERT_EQ(mkfifo("pipe.pgn", 0644), 0);
    std::string script;
    for (const char* command : {"test", "prefs", "anno", "bookup", "eco", "load"})
        script += std::string(command) + " Kiv.log\n" + command + " /dev/zero\n";
    script += "test nsolved.epd\nload pipe.pgn\nquit\n";
    int status = -1;
    std::string out = Run(script, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(CountOf(out, "Kiv.log is Kiv's own log; it is not read.\n"), 6) << out;
    EXPECT_EQ(CountOf(out, "/dev/zero is no regular file; it is not read.\n"), 6) << out;
    EXPECT_EQ(CountOf(out, "nsolved.epd is where test writes its unsolved positions (copy it to read it); it is not read.\n"), 1)
        << out;
    EXPECT_EQ(CountOf(out, "pipe.pgn is no regular file; it is not read.\n"), 1) << out;
    EXPECT_EQ(ReadFile("nsolved.epd"), "8/8/8/4k3/8/8/8/R3K3 w - - bm Ra8;\n");
}

TEST_F(RecordsFilesTest, AnOverlongLineOfATestSuiteIsSkippedAsSuch) {
    WriteFile("suite.epd", std::string(1 << 20, 'x') + "\n7k/8/8/8/8/8/6q1/7K w - - bm Kxg2;\n");
    std::string out = Run("test suite.epd\nquit\n");
    EXPECT_NE(out.find("Skipping line 1: too long.\n"), std::string::npos) << out.substr(0, 2000);
    EXPECT_NE(out.find("solved 1 out of 1  "), std::string::npos) << out.substr(0, 2000);
}

// The rest of an over-long line of the ECO text is dropped, so that name
// and move lines stay in step.
TEST_F(RecordsFilesTest, AnOverlongEcoLineLeavesTheOtherEntries) {
    WriteFile("eco.txt", "ECO A00 " + std::string(1500, 'x') + "\n1. e4\nECO B20 Sicilian Defense\n1. e4 c5\n");
    std::string out = Run("eco eco.txt\nforce\ne4\nc5\ne\nquit\n");
    EXPECT_NE(out.find("Eco code is B20 Sicilian Defense\n"), std::string::npos) << out;
}

TEST_F(RecordsFilesTest, LoadAndSaveFailuresKeepTheGameAndSaySo) {
    WriteFile("notags.pgn", "just words\n");
    std::string out = Run("force\ne4\nload missing.pgn\nload notags.pgn\nsave no/such/dir/game.pgn\nsave /dev/full\nquit\n");
    EXPECT_NE(out.find("Black(1): Couldn't open missing.pgn\nBlack(1): No game in notags.pgn\nBlack(1): "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Couldn't write no/such/dir/game.pgn: No such file or directory\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Couldn't write /dev/full: No space left on device\n"), std::string::npos) << out;
}

// Two engines with autosave in one directory: each game gets a file of its
// own, and the second engine's start-up learning leaves the first one's
// unfinished game alone.
TEST_F(RecordsFilesTest, TwoEnginesWithAutosaveKeepBothGames) {
    WriteFile(".kivrc", "autosave=true\n");
    KivSession first({.dir = Dir()});
    first.Send("force\ne4\n");
    ASSERT_TRUE(first.WaitFor("Black(1): "));
    ASSERT_TRUE(FileExists("save_000.pgn"));
    KivSession second({.dir = Dir()});
    second.Send("force\nd4\n");
    ASSERT_TRUE(second.WaitFor("Black(1): "));
    first.Send("e5\nquit\n");
    second.Send("d5\nquit\n");
    EXPECT_EQ(first.Finish(), 0);
    EXPECT_EQ(second.Finish(), 0);
    for (const auto& [file, moves] : {std::pair{"save_000.pgn", "1. e4 e5 "}, std::pair{"save_001.pgn", "1. d4 d5 "}}) {
        std::string saved = ReadFile(file);
        EXPECT_TRUE(saved.starts_with("[Event \"Kiv game\"]\n")) << file << ": " << saved;
        EXPECT_TRUE(saved.ends_with(std::string("\n\n") + moves + "\n*\n\n")) << file << ": " << saved;
    }
    EXPECT_FALSE(second.Output().find("Book learning with save file save_000.pgn") != std::string::npos);
}

}  // namespace
