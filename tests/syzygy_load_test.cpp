// Loading Syzygy tables: what is found and said, bad files and paths, and
// a path set while the tables are held.
#include "tests/e2e/kiv_session.h"  // ScratchDirectory; first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "board/position.h"
#include "tablebase/syzygy.h"
#include "tests/syzygy_tables.h"

namespace {

namespace fs = std::filesystem;

// What loading the path says.
std::string Loading(const std::string& path) {
    testing::internal::CaptureStdout();
    LoadSyzygy(path);
    return testing::internal::GetCapturedStdout();
}

// The outcome of a position, or 99 when the tables do not have it.
int Wdl(const Position* p) {
    int wdl = 99;
    if (!ProbeSyzygyWdl(p, &wdl)) wdl = 99;
    return wdl;
}

int Wdl(const char* fen) {
    Position* p = NewPosition(fen);
    const int wdl = Wdl(p);
    FreePosition(p);
    return wdl;
}

constexpr const char* KqvkWhiteWins = "8/8/8/3k4/8/8/8/KQ6 w - -";
constexpr const char* KpvkBlackToMove = "4k3/8/4K3/4P3/8/8/8/8 b - -";  // White wins
constexpr const char* KnvkDraw = "8/8/8/3k4/8/8/8/KN6 w - -";

class SyzygyLoad : public testing::Test {
protected:
    void TearDown() override { LoadSyzygy(""); }

    // Copies shipped tables into the scratch directory, under their names.
    void Copy(std::initializer_list<const char*> files) {
        for (const char* f : files) fs::copy_file(ShippedSyzygyDirectory() + "/" + f, dir.Path() + "/" + f);
    }
    void Write(const std::string& file, const std::string& bytes) {
        std::ofstream(dir.Path() + "/" + file, std::ios::binary) << bytes;
    }
    std::string Shipped(const std::string& file) { return FileText(ShippedSyzygyDirectory() + "/" + file); }

    ScratchDirectory dir;
};

TEST_F(SyzygyLoad, ShippedTablesAreFoundAndAnnounced) {
    EXPECT_EQ(Loading(ShippedSyzygyDirectory()),
              "Found 35 Syzygy tables of up to 4 men in " + ShippedSyzygyDirectory() + ".\n");
    EXPECT_EQ(SyzygyLargest(), 4);
    EXPECT_EQ(SyzygyTables(), 35);
    EXPECT_EQ(SyzygyDtzTables(), 35);
    EXPECT_EQ(Wdl(KqvkWhiteWins), WdlWin);
    EXPECT_EQ(Wdl(KpvkBlackToMove), WdlLoss);
    EXPECT_EQ(Wdl(KnvkDraw), WdlDraw);
    // Bare kings, castling rights and too many men are not probed.
    EXPECT_EQ(Wdl("8/8/8/3k4/8/8/8/K7 w - -"), 99);
    EXPECT_EQ(Wdl("r3k3/8/8/8/8/8/8/4K3 w q -"), 99);
    EXPECT_EQ(Wdl("8/8/8/3k4/8/8/1pp5/KQ6 w - -"), 99);
    // Nor a position no game reaches (the library would end the process):
    // the king of the side not to move in check, or a king missing.
    EXPECT_EQ(Wdl("k7/8/1K6/8/8/8/8/7Q w - -"), 99);
    EXPECT_EQ(Wdl("8/8/8/3k4/8/8/8/QQ6 w - -"), 99);
    // An empty path lets go of them.
    EXPECT_EQ(Loading(""), "");
    EXPECT_EQ(SyzygyLargest(), 0);
    EXPECT_EQ(Wdl(KqvkWhiteWins), 99);
}

// A cut, a zeroed and a renamed file are each refused with their fault and
// left out; the sound tables beside them are used.
TEST_F(SyzygyLoad, BadFilesAreRefusedAndTheOthersUsed) {
    Copy({"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw"});
    std::string kpvk = Shipped("KPvK.rtbw");
    Write("KPvK.rtbw", kpvk.substr(0, kpvk.size() / 2));
    Write("KBvK.rtbw", std::string(Shipped("KBvK.rtbw").size(), '\0'));
    Write("KNvK.rtbw", Shipped("KRvK.rtbw"));
    Write("KRvKQ.rtbw", Shipped("KQvKR.rtbw"));
    Write("notes.txt", "not a table");
    const std::string d = dir.Path() + "/";
    EXPECT_EQ(Loading(dir.Path()),
              "Syzygy table " + d + "KBvK.rtbw refused: not a WDL table (its magic number is wrong).\n"
              "Syzygy table " + d + "KNvK.rtbw refused: it holds the men of KRvK, not KNvK.\n"
              "Syzygy table " + d + "KPvK.rtbw refused: cut short (3912 of the 7824 bytes its header gives).\n"
              "Syzygy table " + d + "KRvKQ.rtbw refused: no table has this name.\n"
              "Found 2 Syzygy tables (1 without DTZ) of up to 3 men in " + dir.Path() + ".\n");
    EXPECT_EQ(SyzygyTables(), 2);
    EXPECT_EQ(SyzygyDtzTables(), 1);
    EXPECT_EQ(Wdl(KqvkWhiteWins), WdlWin);
    EXPECT_EQ(Wdl("8/8/8/3k4/8/8/8/KR6 w - -"), WdlWin);
    EXPECT_EQ(Wdl(KpvkBlackToMove), 99);
    EXPECT_EQ(Wdl(KnvkDraw), 99);
}

TEST_F(SyzygyLoad, DirectoriesThatCannotBeReadAreSaidOnce) {
    EXPECT_EQ(Loading("/no/such/dir"), "Cannot read the Syzygy directory /no/such/dir (No such file or directory).\n");
    EXPECT_EQ(SyzygyLargest(), 0);
    // A readable directory without tables, and empty parts of the path.
    EXPECT_EQ(Loading("::" + dir.Path() + ":"), "No Syzygy tables in ::" + dir.Path() + ":.\n");
    // 10,000 characters, one directory: one line, the path shown by its ends.
    std::string longPath = "/" + std::string(9999, 'x');
    EXPECT_EQ(Loading(longPath), "Cannot read the Syzygy directory /" + std::string(79, 'x') + "..." +
                                     std::string(30, 'x') + " (10000 characters) (File name too long).\n");
    // The same as one of several directories: the others are still loaded.
    std::string out = Loading(longPath + ":" + ShippedSyzygyDirectory());
    EXPECT_EQ(out.find("Cannot read"), 0u) << out;
    EXPECT_NE(out.find(".\nFound 35 Syzygy tables of up to 4 men in /xxx"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(SyzygyLargest(), 4);
}

// Of the same table in two directories, the first directory's is used; a
// broken copy there does not hide the sound one after it.
TEST_F(SyzygyLoad, TheFirstSoundCopyAlongThePathIsUsed) {
    ScratchDirectory second;
    Write("KQvK.rtbw", Shipped("KQvK.rtbw").substr(0, 100));
    Copy({"KRvK.rtbw"});
    for (const char* f : {"KQvK.rtbw", "KRvK.rtbw", "KPvK.rtbw"})
        fs::copy_file(ShippedSyzygyDirectory() + "/" + f, second.Path() + "/" + f);
    std::string out = Loading(dir.Path() + ":" + second.Path());
    EXPECT_EQ(out, "Syzygy table " + dir.Path() + "/KQvK.rtbw refused: cut short (100 of the 272 bytes its header gives).\n"
                   "Found 3 Syzygy tables (3 without DTZ) of up to 3 men in " + dir.Path() + ":" + second.Path() + ".\n");
    EXPECT_EQ(Wdl(KqvkWhiteWins), WdlWin);
}

// Setting a path again loads what the directory holds now.
TEST_F(SyzygyLoad, LoadingAgainSeesNewFiles) {
    Copy({"KQvK.rtbw"});
    Loading(dir.Path());
    EXPECT_EQ(Wdl(KpvkBlackToMove), 99);
    Copy({"KPvK.rtbw", "KPvK.rtbz"});
    EXPECT_EQ(Loading(dir.Path()), "Found 2 Syzygy tables (1 without DTZ) of up to 3 men in " + dir.Path() + ".\n");
    EXPECT_EQ(Wdl(KpvkBlackToMove), WdlLoss);
    EXPECT_EQ(Wdl(KqvkWhiteWins), WdlWin);
}

// While the tables are held, a new path waits: the old tables answer until
// the last holder lets go, and then the new ones do, announced then.
TEST_F(SyzygyLoad, APathSetWhileHeldTakesEffectWhenLetGo) {
    Copy({"KQvK.rtbw"});
    Loading(dir.Path());
    {
        SyzygyInUse search;
        auto second = std::make_unique<SyzygyInUse>();
        EXPECT_EQ(Loading(ShippedSyzygyDirectory()), "");
        EXPECT_EQ(Wdl(KpvkBlackToMove), 99);
        EXPECT_EQ(Wdl(KqvkWhiteWins), WdlWin);
        // Paths set meanwhile: the last one counts.
        EXPECT_EQ(Loading("/no/such/dir"), "");
        EXPECT_EQ(Loading(ShippedSyzygyDirectory()), "");
        testing::internal::CaptureStdout();
        second.reset();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(Wdl(KpvkBlackToMove), 99);
        testing::internal::CaptureStdout();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Found 35 Syzygy tables of up to 4 men in " + ShippedSyzygyDirectory() + ".\n");
    EXPECT_EQ(Wdl(KpvkBlackToMove), WdlLoss);
}

// Threads probing while another holds the tables and a path is set: the
// probes all answer from the tables they began with.
TEST_F(SyzygyLoad, ProbesOfSeveralThreadsWhileAPathWaitsThread) {
    Loading(ShippedSyzygyDirectory());
    // Set up before the threads start: setting up a position writes the
    // position's EPD operations where every thread would write them.
    Position* wins = NewPosition(KqvkWhiteWins);
    Position* loses = NewPosition(KpvkBlackToMove);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    {
        SyzygyInUse search;
        for (int t = 0; t < 4; t++)
            threads.emplace_back([&wrong, wins, loses] {
                for (int i = 0; i < 2000; i++)
                    if (Wdl(i % 2 ? wins : loses) != (i % 2 ? WdlWin : WdlLoss)) wrong++;
            });
        testing::internal::CaptureStdout();
        LoadSyzygy(dir.Path());
        for (std::thread& t : threads) t.join();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Syzygy tables in " + dir.Path() + ".\n");
    FreePosition(wins);
    FreePosition(loses);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(SyzygyLargest(), 0);
}

}  // namespace
