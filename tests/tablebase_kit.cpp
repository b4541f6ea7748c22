// The tablebase access kit on Debian's Gaviota tables: finding tables,
// indexing positions, reading values, and surviving bad directories.
#include "tests/e2e/kiv_session.h"  // ScratchDirectory, FileText; first: it sets a warning option

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tablebase/kit/tbkit.h"
#include "tests/tablebase_tables.h"

namespace {

namespace fs = std::filesystem;

alignas(8) unsigned char kitCache[2 << 20];

int Initialise(const std::string& paths) {
    int men = TbKitInitialise(paths.c_str());
    TbKitSetCache(kitCache, sizeof kitCache);
    return men;
}

// Counts of pawns ... queens from letters such as "q" or "rp".
struct Material {
    int count[5] = {};
    explicit Material(const char* letters) {
        for (const char* c = letters; *c; c++) count[std::string("pnbrq").find(*c)]++;
    }
};

int Table(const char* white, const char* black) {
    return TbKitFindTable(Material(white).count, Material(black).count);
}

// The kit's value of a 3-men position of the table for "k<piece>k": the
// strong side's king and piece, the bare king, side to move.
int Value3(char piece, int king, int man, int bareKing, int side, int ep = TbKitNoEnPassant) {
    const char letters[2] = {piece, 0};
    int table = Table(letters, "");
    int first[16] = {}, second[16] = {};
    first[15] = king;
    first[3 * static_cast<int>(std::string("pnbrq").find(piece))] = man;
    second[15] = bareKing;
    return TbKitReadValue(TbKitIndex(table, side, first, second, ep, false), side, table);
}

class TablebaseKit : public testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_TABLES();
        ASSERT_EQ(Initialise(TableDirectory(4)), 3);
    }
    void TearDown() override { TbKitInitialise(""); }
};

TEST_F(TablebaseKit, FindsTablesForEitherColour) {
    int kqk = Table("q", "");
    EXPECT_GT(kqk, 0);
    EXPECT_EQ(Table("", "q"), -kqk);
    int tables[] = {kqk, Table("r", ""), Table("b", ""), Table("n", ""), Table("p", "")};
    for (int i = 0; i < 5; i++) {
        EXPECT_GT(tables[i], 0);
        EXPECT_TRUE(TbKitTablePresent(tables[i], 0));
        EXPECT_TRUE(TbKitTablePresent(tables[i], 1));
        for (int j = 0; j < i; j++) EXPECT_NE(tables[i], tables[j]);
    }
    EXPECT_EQ(Table("", ""), 0);
    EXPECT_EQ(Table("q", "q"), 0);
    EXPECT_EQ(Table("qq", ""), 0);
    EXPECT_EQ(Table("rp", ""), 0);
    EXPECT_FALSE(TbKitTablePresent(0, 0));
    EXPECT_FALSE(TbKitTablePresent(99, 0));
    EXPECT_FALSE(TbKitTablePresent(kqk, 2));
}

TEST_F(TablebaseKit, ReadsExactDistancesDrawsAndNoValue) {
    struct Case {
        char piece;
        const char *king, *man, *bareKing;
        int side;
        int value;
    };
    // Distances confirmed by an independent engine's mate search, except
    // the longest rook win (16 moves, the known longest of the ending).
    const Case cases[] = {
        {'q', "a1", "b1", "d5", 0, 32767 - 9},
        {'q', "a1", "b1", "d5", 1, -32766 + 9},
        {'q', "a1", "g2", "b8", 0, 32767 - 7},
        {'r', "e1", "a1", "e5", 0, 32767 - 14},
        {'r', "e1", "a1", "e5", 1, -32766 + 14},
        {'r', "a1", "b2", "d4", 0, 32767 - 16},  // one of the longest
        {'q', "b6", "h7", "a8", 0, 32767 - 1},   // Qb7 mate
        {'q', "b6", "b7", "a8", 1, -32766},      // mated
        {'q', "b6", "c7", "a8", 1, 0},           // stalemate
        {'p', "e6", "e5", "e8", 1, -32766 + 12},
        {'p', "e6", "e7", "e8", 1, 0},  // stalemate
        {'p', "a1", "a2", "a8", 0, 0},  // rook pawn, king in the corner
        {'b', "e1", "c1", "e8", 0, 0},
        {'n', "e1", "b1", "e8", 1, 0},
        {'q', "e1", "e2", "e8", 0, TbKitNoValue},  // the side not to move is in check
        {'q', "e1", "e1", "e8", 0, TbKitNoValue},  // two men on one square
        {'p', "e1", "e8", "a3", 0, TbKitNoValue},  // pawn on the last rank
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value3(c.piece, Sq(c.king), Sq(c.man), Sq(c.bareKing), c.side), c.value)
            << c.piece << " " << c.king << c.man << c.bareKing << " side " << c.side;
}

// The longest wins of the complete tables are the known ones: mate in 10
// with the queen, 16 with the rook, 28 with the pawn; bishop and knight
// never win.
TEST_F(TablebaseKit, LongestWinsOfWholeTables) {
    struct Case {
        char piece;
        int longest;
    };
    for (Case c : {Case{'q', 10}, Case{'r', 16}, Case{'p', 28}, Case{'b', 0}, Case{'n', 0}}) {
        int longestWin = 0, longestLoss = 0, legal = 0;
        for (int side = 0; side < 2; side++)
            for (int king = 0; king < 64; king++)
                for (int man = 0; man < 64; man++)
                    for (int bare = 0; bare < 64; bare++) {
                        int v = Value3(c.piece, king, man, bare, side);
                        if (v == TbKitNoValue) continue;
                        legal++;
                        if (v > 0) longestWin = std::max(longestWin, 32767 - v);
                        if (v < 0) longestLoss = std::max(longestLoss, v + 32766);
                    }
        EXPECT_EQ(longestWin, c.longest) << c.piece;
        EXPECT_EQ(longestLoss, c.longest) << c.piece;
        EXPECT_GT(legal, 100000) << c.piece;
    }
}

TEST_F(TablebaseKit, IndexNumbersEachPositionOnce) {
    int table = Table("p", "");
    int first[16] = {}, second[16] = {};
    std::set<long long> seen;
    for (int ep : {TbKitNoEnPassant, Sq("d6")})
        for (int king = 0; king < 64; king += 9)
            for (int pawn = 8; pawn < 56; pawn += 5)
                for (int bare = 0; bare < 64; bare += 7) {
                    first[15] = king, first[0] = pawn, second[15] = bare;
                    long long index = TbKitIndex(table, 0, first, second, ep, false);
                    EXPECT_GE(index, 0);
                    EXPECT_LT(index, 65ll << 18);
                    EXPECT_TRUE(seen.insert(index).second);
                    // Mirrored squares with invert give the same index.
                    int mirrorFirst[16] = {}, mirrorSecond[16] = {};
                    mirrorFirst[15] = king ^ 56, mirrorFirst[0] = pawn ^ 56, mirrorSecond[15] = bare ^ 56;
                    int mirrorEp = ep == TbKitNoEnPassant ? ep : ep ^ 56;
                    EXPECT_EQ(TbKitIndex(table, 0, mirrorFirst, mirrorSecond, mirrorEp, true), index);
                }
    first[15] = 64;
    EXPECT_EQ(TbKitIndex(table, 0, first, second, TbKitNoEnPassant, false), -1);
    first[15] = 0;
    EXPECT_EQ(TbKitIndex(table, 0, first, second, 70, false), -1);
    EXPECT_EQ(TbKitIndex(0, 0, first, second, TbKitNoEnPassant, false), -1);
    EXPECT_EQ(TbKitReadValue(-1, 0, table), TbKitNoValue);
    EXPECT_EQ(TbKitReadValue(65ll << 18, 0, table), TbKitNoValue);
    EXPECT_EQ(TbKitReadValue(1ll << 62, 0, table), TbKitNoValue);
    EXPECT_EQ(TbKitReadValue(0, 0, 99), TbKitNoValue);
}

// An en-passant square onto which no pawn can capture leaves the value alone.
TEST_F(TablebaseKit, EnPassantWithoutCaptureIsIgnored) {
    EXPECT_EQ(Value3('p', Sq("e1"), Sq("e4"), Sq("a7"), 1, Sq("e3")),
              Value3('p', Sq("e1"), Sq("e4"), Sq("a7"), 1));
    EXPECT_EQ(Value3('p', Sq("e1"), Sq("d5"), Sq("c5"), 0, Sq("c6")),
              Value3('p', Sq("e1"), Sq("d5"), Sq("c5"), 0));
}

TEST_F(TablebaseKit, EverySchemeGivesTheSameValues) {
    std::vector<int> expected;
    std::mt19937 random(8);
    std::vector<int> squares;
    for (int i = 0; i < 3000; i++) squares.push_back(static_cast<int>(random() % 64));
    auto values = [&] {
        std::vector<int> v;
        for (char piece : std::string("qrbnp"))
            for (size_t i = 0; i + 2 < squares.size(); i += 3)
                v.push_back(Value3(piece, squares[i], squares[i + 1], squares[i + 2], i % 2));
        return v;
    };
    expected = values();
    for (int scheme = 1; scheme <= 3; scheme++) {
        ASSERT_EQ(Initialise(TableDirectory(scheme)), 3);
        EXPECT_EQ(values(), expected) << "scheme " << scheme;
    }
}

// Values stay right when the cache is tiny and entries keep replacing
// each other.
TEST_F(TablebaseKit, SmallCacheGivesTheSameValues) {
    int before = Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 1);
    alignas(8) static unsigned char tiny[16];
    TbKitSetCache(tiny, sizeof tiny);
    for (int bare = 0; bare < 64; bare++) Value3('r', Sq("e1"), Sq("a1"), bare, 1);
    EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 1), before);
    EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 0), 32767 - 14);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A directory of table-named entries that are no tables: random bytes, an
// empty file, a cut-off table, a directory, a dangling link; and files that
// do not name tables at all.
void FillWithGarbage(const std::string& dir) {
    std::mt19937 random(3);
    std::string noise(20000, 0);
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(dir + "/kqk.gtb.cp4", noise);
    WriteFile(dir + "/krk.gtb.cp4", "");
    WriteFile(dir + "/kbk.gtb.cp4", FileText(TableDirectory(4) + "/kbk.gtb.cp4").substr(0, 100));
    fs::create_directory(dir + "/knk.gtb.cp4");
    fs::create_symlink(dir + "/missing", dir + "/kpk.gtb.cp4");
    WriteFile(dir + "/README", "not a table");
    WriteFile(dir + "/kqk.gtb.cp9", noise);
    WriteFile(dir + "/KQK.gtb.cp4", noise);
    WriteFile(dir + "/kqkqqq.gtb.cp4", noise);
}

TEST(TablebaseKitPaths, BadDirectoriesGiveNoTables) {
    ScratchDirectory empty, garbage;
    FillWithGarbage(garbage.Path());
    std::string longName = "/tmp/" + std::string(995, 'x');
    std::string manyShort;
    while (manyShort.size() < 1000) manyShort += "a,;";
    for (const std::string& paths :
         {std::string(""), std::string(",;"), std::string("/no/such/directory"), empty.Path(), garbage.Path(),
          longName, manyShort.substr(0, 1000), garbage.Path() + "/README", empty.Path() + ";" + garbage.Path()}) {
        EXPECT_EQ(Initialise(paths), 0) << paths;
        EXPECT_EQ(Table("q", ""), 0);
        EXPECT_EQ(TbKitReadValue(0, 0, 1), TbKitNoValue);
    }
}

TEST(TablebaseKitPaths, GoodTablesBesideBadOnes) {
    SKIP_WITHOUT_TABLES();
    ScratchDirectory garbage;
    FillWithGarbage(garbage.Path());
    // The garbage copies of kqk ... kpk mask the good ones whichever comes first.
    EXPECT_EQ(Initialise(garbage.Path() + "," + TableDirectory(4)), 0);
    EXPECT_EQ(Initialise(TableDirectory(4) + ";" + garbage.Path()), 0);
    // A sound table beside the garbage is kept, in its scheme or another.
    fs::remove(garbage.Path() + "/krk.gtb.cp4");
    fs::copy_file(TableDirectory(4) + "/krk.gtb.cp4", garbage.Path() + "/krk.gtb.cp4");
    EXPECT_EQ(Initialise(garbage.Path()), 3);
    EXPECT_EQ(Table("q", ""), 0);
    EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 0), 32767 - 14);
    fs::remove(garbage.Path() + "/krk.gtb.cp4");
    fs::copy_file(TableDirectory(3) + "/krk.gtb.cp3", garbage.Path() + "/krk.gtb.cp3");
    EXPECT_EQ(Initialise(garbage.Path()), 3);
    EXPECT_EQ(Table("q", ""), 0);
    EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 1), -32766 + 14);
    // The broken scheme gives way to the sound one.
    EXPECT_EQ(Initialise("/no/such;" + garbage.Path() + ",," + TableDirectory(3)), 3);
    EXPECT_GT(Table("q", ""), 0);
    EXPECT_EQ(Value3('q', Sq("a1"), Sq("b1"), Sq("d5"), 0), 32767 - 9);
}

// The library trusts the header word at byte 32 (where the block list
// ends): a table whose word disagrees with its list would crash the first
// probe, so it is left out like any other broken file.
TEST(TablebaseKitPaths, ATableWhoseHeaderDisagreesWithItsBlockListIsLeftOut) {
    SKIP_WITHOUT_TABLES();
    ScratchDirectory dir;
    const std::string sound = FileText(TableDirectory(4) + "/kqk.gtb.cp4");
    fs::copy_file(TableDirectory(4) + "/krk.gtb.cp4", dir.Path() + "/krk.gtb.cp4");
    for (uint32_t word : {0u, 1u, 59u, 61u, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        std::string damaged = sound;
        for (int i = 0; i < 4; i++) damaged[32 + i] = static_cast<char>(word >> (8 * i));
        WriteFile(dir.Path() + "/kqk.gtb.cp4", damaged);
        EXPECT_EQ(Initialise(dir.Path()), 3);
        EXPECT_EQ(Table("q", ""), 0);
        EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 0), 32767 - 14);
    }
    WriteFile(dir.Path() + "/kqk.gtb.cp4", sound);
    EXPECT_EQ(Initialise(dir.Path()), 3);
    EXPECT_EQ(Value3('q', Sq("a1"), Sq("b1"), Sq("d5"), 0), 32767 - 9);
}

// The library decodes every block by the scheme the file name gives; a table
// of another scheme under that name would crash the first probe.
TEST(TablebaseKitPaths, ATableOfAnotherSchemeThanItsNameSaysIsLeftOut) {
    SKIP_WITHOUT_TABLES();
    for (int named = 1; named <= 4; named++) {
        for (int actual = 1; actual <= 4; actual++) {
            if (actual == named) continue;
            SCOPED_TRACE(std::to_string(actual) + " named " + std::to_string(named));
            ScratchDirectory dir;
            std::string suffix = ".gtb.cp" + std::to_string(named);
            fs::copy_file(TableDirectory(actual) + "/kqk.gtb.cp" + std::to_string(actual), dir.Path() + "/kqk" + suffix);
            fs::copy_file(TableDirectory(named) + "/krk" + suffix, dir.Path() + "/krk" + suffix);
            // Scheme 2 blocks have no header to tell them by (its decoder
            // survives the data of the others).
            if (named == 2) continue;
            EXPECT_EQ(Initialise(dir.Path()), 3);
            EXPECT_EQ(Table("q", ""), 0);
            EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 0), 32767 - 14);
        }
    }
}

TEST(TablebaseKitPaths, SeveralDirectoriesAndSchemes) {
    SKIP_WITHOUT_TABLES();
    ScratchDirectory some;
    fs::copy_file(TableDirectory(1) + "/kqk.gtb.cp1", some.Path() + "/kqk.gtb.cp1");
    // One scheme is read at a time: the one with the most tables wins.
    EXPECT_EQ(Initialise(some.Path() + ";" + TableDirectory(4)), 3);
    EXPECT_GT(Table("p", ""), 0);
    EXPECT_EQ(Value3('q', Sq("a1"), Sq("b1"), Sq("d5"), 0), 32767 - 9);
    fs::remove(some.Path() + "/kqk.gtb.cp1");
    fs::copy_file(TableDirectory(4) + "/kqk.gtb.cp4", some.Path() + "/kqk.gtb.cp4");
    EXPECT_EQ(Initialise(some.Path() + "," + TableDirectory(1)), 3);
    EXPECT_GT(Table("r", ""), 0);
    EXPECT_EQ(Value3('r', Sq("e1"), Sq("a1"), Sq("e5"), 1), -32766 + 14);
    EXPECT_EQ(Initialise(some.Path()), 3);
    EXPECT_EQ(Table("r", ""), 0);
    EXPECT_EQ(Value3('q', Sq("a1"), Sq("b1"), Sq("d5"), 1), -32766 + 9);
}

// A directory name of 1,000 characters still fits the library's paths.
TEST(TablebaseKitPaths, LongDirectoryName) {
    SKIP_WITHOUT_TABLES();
    ScratchDirectory scratch;
    std::string dir = scratch.Path();
    while (dir.size() < 1000) dir += "/" + std::string(std::min<size_t>(200, 999 - dir.size()), 'd');
    ASSERT_EQ(dir.size(), 1000u);
    fs::create_directories(dir);
    for (const char* name : {"kqk", "krk", "kpk"})
        fs::create_symlink(TableDirectory(4) + "/" + name + ".gtb.cp4", dir + "/" + name + ".gtb.cp4");
    EXPECT_EQ(Initialise(dir), 3);
    EXPECT_EQ(Value3('p', Sq("e6"), Sq("e5"), Sq("e8"), 1), -32766 + 12);
    // Too long for the library: left out.
    std::string tooLong = dir + "/" + std::string(20, 'e');
    fs::create_directories(tooLong);
    fs::create_symlink(TableDirectory(4) + "/kqk.gtb.cp4", tooLong + "/kqk.gtb.cp4");
    EXPECT_EQ(Initialise(tooLong), 0);
    TbKitInitialise("");
}

}  // namespace
