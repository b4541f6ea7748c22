// Hash-size splitting, and the configuration file and options through the
// real binary (they are read at start-up only).
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sched.h>
#include <sys/stat.h>

#include "frontend/config.h"
#include "frontend/engine.h"

namespace {

struct SizeCase {
    const char* text;
    long long ttKb, pawnKb, evalKb;
};

// Sizes of the three tables in KB for a setting.
const SizeCase SizeCases[] = {
    {"64k", 32, 16, 16},
    {"1m", 512, 256, 256},
    {"1024", 512, 256, 256},  // kilobytes without a unit
    {"1024k", 512, 256, 256},
    {"16m", 8192, 4096, 4096},
    {"32m", 16384, 8192, 8192},
    {"100m", 65536, 16384, 16384},
    {"32m \t", 16384, 8192, 8192},  // blanks after the unit
    {"32", 32, 16, 16},             // below 64 KB: 64 KB
    {"0k", 32, 16, 16},
    {"32M", 16384, 8192, 8192},  // units in either case
    {"1g", 524288, 262144, 262144},
    {"2G", 1048576, 524288, 524288},
    {" 64K", 32, 16, 16},
    {"512m", 262144, 131072, 131072},
    {"1024m", 524288, 262144, 262144},
    {"4096m", 2097152, 1048576, 1048576},
    {"65536m", 16777216, 16777216, 8388608},  // each table at most 2^30 entries
    {"99999999999999m", 16777216, 33554432, 8388608},
};

class HashSize : public testing::TestWithParam<SizeCase> {};

TEST_P(HashSize, SplitsTheMemory) {
    const SizeCase& c = GetParam();
    Engine engine;
    SetHashSize(engine, c.text);
    EXPECT_EQ((16LL << engine.hash.tt) / 1024, c.ttKb);
    EXPECT_EQ((32LL << engine.hash.pawn) / 1024, c.pawnKb);
    EXPECT_EQ((8LL << engine.hash.eval) / 1024, c.evalKb);
    EXPECT_EQ(HashTableBytes(engine.hash), (c.ttKb + c.pawnKb + c.evalKb) * 1024);
}

// Test names from the size texts: "32m \t" becomes Size_32m__.
std::string SizeName(const testing::TestParamInfo<SizeCase>& info) {
    std::string name = "Size" + std::to_string(info.index) + "_";
    for (const char* c = info.param.text; *c; c++) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Config, HashSize, testing::ValuesIn(SizeCases), SizeName);

// A text that is no size (the number, a unit, blanks) says so and keeps the
// sizes as they were, instead of turning into 64 KB.
TEST(HashSize, TextThatIsNoSizeKeepsTheSizes) {
    Engine engine;
    SetHashSize(engine, "1m");
    for (const char* text : {"", "m", "foo", "-5m", "1x", "1 g", "12mb", "1.5g", "0x100"}) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        SetHashSize(engine, text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Can't read the hash size ") + text + " (a number with k, m or g); keeping 1024 k.\n");
        EXPECT_EQ(HashTableBytes(engine.hash), 1024 * 1024);
    }
}

// Sizes below the least and beyond what the tables can hold are cut, and
// said so.
TEST(HashSize, CutSizesAreTold) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"32k", "I need at least 64k of hashtables.\n"},
        {"65536m", "The hash tables hold at most 2^30 entries each; using 41943040 k.\n"},
        {"99999999999999999999g", "The hash tables hold at most 2^30 entries each; using 58720256 k.\n"},
        {"56g", ""},
    };
    Engine engine;
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        SetHashSize(engine, c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.text;
    }
}

TEST(HashSize, NeverAllocatesMoreThanAsked) {
    Engine engine;
    for (long long kb = 64; kb < 1 << 22; kb = kb * 3 / 2 + 7) {
        SetHashSize(engine, std::to_string(kb).c_str());
        EXPECT_LE(HashTableBytes(engine.hash), kb * 1024) << kb;
        EXPECT_GT(HashTableBytes(engine.hash) * 5, kb * 1024) << kb;  // and uses a good part of it
    }
}

// The "Hashtable sizes" line and the CPU count of a start-up.
std::string StartUp(const KivOptions& options, int* status = nullptr) {
    std::string banner = Replies(RunScript("", status, options))[0];
    std::smatch match;
    std::string found;
    if (std::regex_search(banner, match, std::regex("support \\((-?\\d+) CPUs\\)"))) found += match[1].str() + " ";
    std::regex lines("(I need|Cannot|Hashtable sizes)[^\n]*\n");
    for (std::sregex_iterator it(banner.begin(), banner.end(), lines), end; it != end; ++it) found += it->str();
    return found;
}

using Files = std::vector<std::pair<std::string, std::string>>;

KivOptions With(const Files& files, const std::vector<std::string>& args = {}, long long addressLimit = 0) {
    KivOptions options;
    options.files = files;
    options.args = args;
    options.addressLimit = addressLimit;
    return options;
}

TEST(ConfigFile, KeysOfTheFile) {
    EXPECT_EQ(StartUp(With({{".kivrc", "ht=1m\n"}})), "0 Hashtable sizes: 512 k, 256 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "ht=1024\n"}})), "0 Hashtable sizes: 512 k, 256 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "ht=32\n"}})),
              "0 I need at least 64k of hashtables.\nHashtable sizes: 32 k, 16 k, 16 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "ht = 32m\n"}})), "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "# ht=1m\nht\ncpu=\nunknown=5\n"}})),
              "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "cpu=1\r\n"}})), "1 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "cpu\t3\n"}})), "3 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "cpu=-4\n"}})), "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{".kivrc", "cpu=999999999999\n"}})), "256 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
}

TEST(ConfigFile, KivrcBeforeKivIni) {
    EXPECT_EQ(StartUp(With({{".kivrc", "ht=1m\n"}, {"Kiv.ini", "ht=16m\ncpu=2\n"}})),
              "0 Hashtable sizes: 512 k, 256 k, 256 k\n");
    EXPECT_EQ(StartUp(With({{"Kiv.ini", "ht=16m\ncpu=2\n"}})), "2 Hashtable sizes: 8192 k, 4096 k, 4096 k\n");
}

TEST(ConfigFile, LongLinesAreCutNotSplit) {
    // The rest of an over-long line must not be read as a line of its own.
    std::string line = "tbpath=" + std::string(1100, 'x') + "ht=1m\n";
    EXPECT_EQ(StartUp(With({{".kivrc", line}})), "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
}

TEST(CommandLine, OptionsOverrideTheFile) {
    EXPECT_EQ(StartUp(With({{".kivrc", "ht=32m\ncpu=4\n"}}, {"-ht", "8m"})),
              "4 Hashtable sizes: 4096 k, 2048 k, 2048 k\n");
    EXPECT_EQ(StartUp(With({}, {"-cpu", "2", "-ht", "1m", "extra"})), "2 Hashtable sizes: 512 k, 256 k, 256 k\n");
    EXPECT_EQ(StartUp(With({}, {"-ht"})), "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");  // no value: ignored
    EXPECT_EQ(StartUp(With({}, {"-HT", "1m", "-cpu"})), "0 Hashtable sizes: 2048 k, 1024 k, 256 k\n");
}

// The values that used to turn silently into something else.
TEST(CommandLine, ValuesAreReadOrRefusedAloud) {
    std::string banner = Replies(RunScript("", nullptr, With({}, {"-ht", "1g", "-cpu", "4"})))[0];
    EXPECT_NE(banner.find("(4 CPUs)"), std::string::npos) << banner;
    EXPECT_NE(banner.find("Hashtable sizes: 524288 k, 262144 k, 262144 k\n"), std::string::npos) << banner;
    banner = Replies(RunScript("", nullptr, With({{".kivrc", "ht=1m\ncpu=2\n"}}, {"-ht", "foo", "-cpu", "many"})))[0];
    EXPECT_NE(banner.find("Can't read the hash size foo (a number with k, m or g); keeping 1024 k.\n"),
              std::string::npos)
        << banner;
    EXPECT_NE(banner.find("Can't read the CPU count many (a number up to 256); keeping 2.\n"), std::string::npos)
        << banner;
    EXPECT_NE(banner.find("(2 CPUs)"), std::string::npos) << banner;
    EXPECT_NE(banner.find("Hashtable sizes: 512 k, 256 k, 256 k\n"), std::string::npos) << banner;
    banner = Replies(RunScript("", nullptr, With({}, {"-cpu", "999"})))[0];
    EXPECT_NE(banner.find("At most 256 CPUs; using 256.\n"), std::string::npos) << banner;
    EXPECT_NE(banner.find("(256 CPUs)"), std::string::npos) << banner;
    // More than the processors the engine may run on: it says how many threads it searches with.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const std::string limit = "Threads: " + std::to_string(CPU_COUNT(&allowed)) + ", the processors Kiv may run on here.\n";
    EXPECT_NE(banner.find(limit), std::string::npos) << banner;
    banner = Replies(RunScript("", nullptr, With({}, {"-cpu", "1"})))[0];
    EXPECT_EQ(banner.find("Threads: "), std::string::npos) << banner;
}

// An interface that talks a protocol sees no start-up text, the messages
// about the settings included; the log has them.
TEST(CommandLine, AnInterfaceSeesNoMessagesAboutTheSettings) {
    std::string log;
    std::string out = RunScript("uci\nquit\n", nullptr, With({}, {"-ht", "foo"}), &log);
    EXPECT_TRUE(out.starts_with("id name Kiv")) << out;
    EXPECT_EQ(out.find("Can't read"), std::string::npos) << out;
    EXPECT_NE(log.find("Can't read the hash size foo"), std::string::npos) << log;
}

// Both answer and end at once, before the log is opened: a run of
// "kiv --version" does not empty the log of a Kiv at work in the directory.
TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        KivSession kiv({.args = {"-ht", "1m", option}});
        EXPECT_EQ(kiv.Finish(), 0);
        EXPECT_FALSE(kiv.FileExists("Kiv.log"));
        const std::string& out = kiv.Output();
        if (std::string(option) == "--version") {
            EXPECT_EQ(out, "Kiv 0.8.7b\n");
        } else {
            EXPECT_TRUE(out.starts_with("Usage: kiv [-ht SIZE] [-cpu N] [-syzygypath DIRS]\n")) << out;
            for (const char* word : {"-ht SIZE", "-cpu N", "--help", "--version", ".kivrc", "kiv(6)"})
                EXPECT_NE(out.find(word), std::string::npos) << word;
        }
    }
}

// A configuration file that is a pipe would block the start for ever.
TEST(ConfigFile, APipeIsNotRead) {
    ScratchDirectory dir;
    ASSERT_EQ(mkfifo((dir.Path() + "/.kivrc").c_str(), 0644), 0);
    int status = -1;
    std::string out = RunScript("quit\n", &status, {.files = {{"Kiv.ini", "cpu=3\n"}}, .dir = dir.Path()});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(".kivrc is no regular file; it is not read.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(3 CPUs)"), std::string::npos) << out;
}

TEST(AllocateHashTables, ShrinksWhenMemoryIsShort) {
    if (SanitizedBuild) GTEST_SKIP() << "sanitizers need the address space they reserve";
    int status = -1;
    std::string found = StartUp(With({}, {"-ht", "4096m"}, 1LL << 30), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found,
              "0 Cannot allocate 4194304 k of hashtables, trying 2097152 k.\n"
              "Cannot allocate 2097152 k of hashtables, trying 1048576 k.\n"
              "Cannot allocate 1048576 k of hashtables, trying 524288 k.\n"
              "Hashtable sizes: 262144 k, 131072 k, 131072 k\n");
}

}  // namespace
