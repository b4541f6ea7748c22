// Start-up of the real binary with and without tables in its table path.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <filesystem>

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
    ScratchDirectory dir;
    std::filesystem::create_directory_symlink(TableDirectory(4), dir.Path() + "/TB");
    int status = -1;
    std::string log;
    std::string out = RunScript("quit\n", &status, {.dir = dir.Path()}, &log);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Occurrences(out, Announcement), 1u) << out;
    size_t hash = out.find("Hashtable sizes");
    EXPECT_LT(hash, out.find(Announcement));
    EXPECT_LT(out.find(Announcement), out.find("White(1): "));
    EXPECT_EQ(Occurrences(log, Announcement), 1u);
}

// tbpath= in the configuration file names several directories.
TEST(TablebaseStartup, TablePathFromTheConfigurationFile) {
    SKIP_WITHOUT_TABLES();
    int status = -1;
    std::string out = RunScript("quit\n", &status,
                                {.files = {{".kivrc", "tbpath=/no/such," + TableDirectory(1) + ";" + TableDirectory(4) + "\n"}}});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Occurrences(out, Announcement), 1u) << out;
}

// 1,000 characters of directories that do not exist: silently no tables.
TEST(TablebaseStartup, LongTablePathWithoutTables) {
    ScratchDirectory dir;
    std::string paths;
    while (paths.size() < 1000) paths += "/no/such/dir,x;";
    paths.resize(1000);
    std::filesystem::create_directory_symlink(TableDirectory(4), dir.Path() + "/TB");  // the default, not used
    int status = -1;
    std::string out = RunScript("quit\n", &status, {.files = {{".kivrc", "tbpath=" + paths + "\n"}}, .dir = dir.Path()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Occurrences(out, "endgame table bases"), 0u);
    EXPECT_NE(out.find("White(1): "), std::string::npos);
}

TEST(TablebaseStartup, SilentWithoutUsableTables) {
    int status = -1;
    std::string missing = RunScript("quit\n", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Occurrences(missing, "endgame table bases"), 0u);

    ScratchDirectory dir;
    std::filesystem::create_directory(dir.Path() + "/TB");
    status = -1;
    std::string garbage = RunScript("quit\n", &status,
                                    {.files = {{"TB/kqk.gtb.cp4", "no table at all"}, {"TB/krk.gtb.cp4", ""}},
                                     .dir = dir.Path()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Occurrences(garbage, "endgame table bases"), 0u);
    EXPECT_NE(garbage.find("White(1): "), std::string::npos);
}

// A table with a damaged header (the word at byte 32 zeroed) is left out;
// the engine plays its ending by search, and the other tables still serve.
TEST(TablebaseStartup, ADamagedTableIsLeftOutAndTheGameGoesOn) {
    SKIP_WITHOUT_TABLES();
    std::string kqk = FileText(TableDirectory(4) + "/kqk.gtb.cp4");
    kqk.replace(32, 4, 4, '\0');
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.Path() + "/TB");
    std::filesystem::copy_file(TableDirectory(4) + "/krk.gtb.cp4", dir.Path() + "/TB/krk.gtb.cp4");
    int status = -1;
    std::string out = RunScript("level fixed/1\nepd 8/8/8/4k3/8/8/8/Q3K3 w - -\ngo\nquit\n", &status,
                                {.files = {{"TB/kqk.gtb.cp4", kqk}}, .dir = dir.Path()});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Occurrences(out, Announcement), 1u) << out;
    EXPECT_EQ(Occurrences(out, "\033[7mWhite(1): "), 1u) << out;  // its move
}

}  // namespace
