// Start-up of the real binary with and without tables in its table path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/kiv_process.h"
#include "tests/tablebase_tables.h"

namespace {

constexpr const char* Announcement = "Found 3-men endgame table bases.\n";

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) count++;
    return count;
}

// The default table path is "TB" in the working directory.
TEST(TablebaseStartup, AnnouncesTablesOfTheDefaultPath) {
    SKIP_WITHOUT_TABLES();
    std::string dir = FreshDirectory();
    std::filesystem::create_directory_symlink(TableDirectory(4), dir + "/TB");
    KivRun run = RunKiv("quit\n", "", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Occurrences(run.output, Announcement), 1u) << run.output;
    size_t hash = run.output.find("Hashtable sizes");
    EXPECT_LT(hash, run.output.find(Announcement));
    EXPECT_LT(run.output.find(Announcement), run.output.find("White(1): "));
    EXPECT_EQ(Occurrences(run.File("Kiv.log"), Announcement), 1u);
}

// tbpath= in the configuration file names several directories.
TEST(TablebaseStartup, TablePathFromTheConfigurationFile) {
    SKIP_WITHOUT_TABLES();
    std::string dir = FreshDirectory();
    std::ofstream(dir + "/.kivrc") << "tbpath=/no/such," + TableDirectory(1) + ";" + TableDirectory(4) + "\n";
    KivRun run = RunKiv("quit\n", "", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Occurrences(run.output, Announcement), 1u) << run.output;
}

// 1,000 characters of directories that do not exist: silently no tables.
TEST(TablebaseStartup, LongTablePathWithoutTables) {
    std::string dir = FreshDirectory();
    std::string paths;
    while (paths.size() < 1000) paths += "/no/such/dir,x;";
    paths.resize(1000);
    std::ofstream(dir + "/.kivrc") << "tbpath=" + paths + "\n";
    std::filesystem::create_directory_symlink(TableDirectory(4), dir + "/TB");  // the default, not used
    KivRun run = RunKiv("quit\n", "", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Occurrences(run.output, "endgame table bases"), 0u);
    EXPECT_NE(run.output.find("White(1): "), std::string::npos);
}

TEST(TablebaseStartup, SilentWithoutUsableTables) {
    KivRun missing = RunKiv("quit\n");
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(Occurrences(missing.output, "endgame table bases"), 0u);

    std::string dir = FreshDirectory();
    std::filesystem::create_directory(dir + "/TB");
    std::ofstream(dir + "/TB/kqk.gtb.cp4") << "no table at all";
    std::ofstream(dir + "/TB/krk.gtb.cp4");
    KivRun garbage = RunKiv("quit\n", "", dir);
    EXPECT_EQ(garbage.status, 0);
    EXPECT_EQ(Occurrences(garbage.output, "endgame table bases"), 0u);
    EXPECT_NE(garbage.output.find("White(1): "), std::string::npos);
}

}  // namespace
