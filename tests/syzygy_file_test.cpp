// Syzygy table files: which names are tables, and the checks that keep a
// damaged, cut or misnamed file from the probing library, on the files the
// repository ships and on broken copies of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

#include "tablebase/syzygyfile.h"
#include "tests/syzygy_tables.h"

namespace {

namespace fs = std::filesystem;

// Opening at the end makes tellg() the file's size. A file that can't be opened gives -1, which
// max turns into an empty vector, so a missing table shows up as a failed size or fault check in
// the tests rather than as a huge allocation.
std::vector<unsigned char> Bytes(const std::string& fileName) {
    std::ifstream in(ShippedSyzygyDirectory() + "/" + fileName, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The fault of bytes under a file name, the whole of them given as header.
std::string Fault(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    // A name that doesn't parse ends here with "no name", since the check needs the men and the
    // kind of table taken from the name. An empty result means that no fault was found.
    SyzygyName name;
    if (!ParseSyzygyName(fileName, &name)) return "no name";
    return SyzygyFileFault(name, bytes.size(), [&bytes](uint64_t offset, size_t length, unsigned char* into) {
        // Reads may end exactly at the last byte but not past it. The refusal keeps the copy
        // inside the vector when a damaged header leads the checker beyond the end.
        if (offset + length > bytes.size()) return false;
        std::copy(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + length), into);
        return true;
    });
}

TEST(SyzygyName, TablesAreNamedStrongerSideFirst) {
    // The defaults let a refused name be listed with its file and false alone; the other fields
    // are compared only for names that are tables.
    struct Case {
        const char* file;
        bool table;
        const char* material = "";
        int men = 0;
        bool dtz = false;
    };
    const Case cases[] = {
        {"KQvK.rtbw", true, "KQvK", 3, false},
        {"KQvKR.rtbz", true, "KQvKR", 4, true},
        {"KBvKN.rtbw", true, "KBvKN", 4, false},
        {"KPvKP.rtbz", true, "KPvKP", 4, true},
        {"KQRvKB.rtbw", true, "KQRvKB", 5, false},
        {"KQQQQQvK.rtbw", true, "KQQQQQvK", 7, false},
        {"KRvKQ.rtbw", false},    // the weaker side first
        {"KNvKB.rtbw", false},    // the same
        {"KRvKRB.rtbw", false},   // fewer men first
        {"KRQvK.rtbw", false},    // pieces out of order
        {"KQQQQQQvK.rtbw", false},  // eight men
        {"KvK.rtbw", false},
        {"kqvk.rtbw", false},
        {"KQvK.rtbw.bak", false},
        {"KQvK", false},
        {"KQvK.gtb.cp4", false},
        {"KXvK.rtbw", false},
        {"QKvK.rtbw", false},
        {"KQv.rtbw", false},
        {"KQvQ.rtbw", false},
    };
    for (const Case& c : cases) {
        SyzygyName name;
        bool parsed = ParseSyzygyName(c.file, &name);
        EXPECT_EQ(parsed, c.table) << c.file;
        // After a refusal there is nothing in name to compare, and a wrongly accepted name has
        // already failed the check above.
        if (!parsed || !c.table) continue;
        EXPECT_EQ(name.material, c.material) << c.file;
        EXPECT_EQ(name.men, c.men) << c.file;
        EXPECT_EQ(name.dtz, c.dtz) << c.file;
    }
    SyzygyName name;
    ASSERT_TRUE(ParseSyzygyName("KRPvKN.rtbw", &name));
    // Counts run pawn, knight, bishop, rook, queen, king. KRPvKN thus gives the first side ones at
    // 0, 3 and 5, and the second side ones at 1 and 5.
    const int first[6] = {1, 0, 0, 1, 0, 1}, second[6] = {0, 1, 0, 0, 0, 1};  // pawn ... king
    for (int t = 0; t < 6; t++) {
        EXPECT_EQ(name.count[0][t], first[t]);
        EXPECT_EQ(name.count[1][t], second[t]);
    }
}

// Every table the repository ships is sound: the size its header gives is
// the file's own.
TEST(SyzygyFile, ShippedTablesAreSound) {
    int files = 0;
    // Each entry of the directory must parse as a table name, so a stray file there fails the test
    // too.
    for (const auto& entry : fs::directory_iterator(ShippedSyzygyDirectory())) {
        std::string fileName = entry.path().filename().string();
        SyzygyName name;
        ASSERT_TRUE(ParseSyzygyName(fileName, &name)) << fileName;
        EXPECT_EQ(Fault(fileName, Bytes(fileName)), "") << fileName;
        files++;
    }
    // With three men there are 5 tables; with four there are 15 with both pieces on one side and
    // 15 with one on each. That makes 35, each as .rtbw and .rtbz: 70.
    EXPECT_EQ(files, 70);
}

TEST(SyzygyFile, BrokenFilesAreRefusedWithTheirFault) {
    std::vector<unsigned char> kqvkr = Bytes("KQvKR.rtbw");
    std::vector<unsigned char> kpvk = Bytes("KPvK.rtbw");
    std::vector<unsigned char> kqvk = Bytes("KQvK.rtbw");
    // The sizes are pinned because the cases below quote them in the expected texts and patch KQvK
    // at fixed offsets. Another build of these tables would need new numbers.
    ASSERT_EQ(kqvkr.size(), 20496u);
    ASSERT_EQ(kqvk.size(), 272u);
    // Both helpers take the vector by value, so each case damages its own copy and the sound
    // original serves the next one.
    auto cut = [](std::vector<unsigned char> b, size_t size) {
        b.resize(size);
        return b;
    };
    auto changed = [](std::vector<unsigned char> b, size_t at, unsigned char value) {
        b[at] = value;
        return b;
    };
    std::vector<unsigned char> longer = kqvkr;
    longer.push_back(0);
    // The second half's decoding tables of KQvK, after its first, single-valued half.
    constexpr size_t Part = 12;
    // The longest code length is at Part + 8 and the shortest at Part + 9, so lengths 2 to 5 would
    // count as 4.
    const size_t lengths = kqvk[Part + 8] - kqvk[Part + 9] + 1;
    // Ten fixed bytes, two for each code length and two for the number of symbols come before the
    // symbols, which take three bytes each.
    const size_t patterns = Part + 12 + 2 * lengths;
    // A symbol packs two 12-bit halves: the left in byte 0 and the low nibble of byte 1, the right
    // in the high nibble of byte 1 and byte 2. A right half of 0xfff marks a value instead of a
    // pair. Both searches have no bound and rely on KQvK holding a symbol of each kind.
    size_t pair = 0;  // the first symbol that is a pair of symbols, made its own left half
    while (kqvk[patterns + 3 * pair + 2] == 0xff && (kqvk[patterns + 3 * pair + 1] >> 4) == 0xf) pair++;
    // The value itself lies in the symbol's first byte, which a case below overwrites with 8.
    size_t leaf = 0;  // the first symbol that is a value
    while (!(kqvk[patterns + 3 * leaf + 2] == 0xff && (kqvk[patterns + 3 * leaf + 1] >> 4) == 0xf)) leaf++;
    std::vector<unsigned char> looping = kqvk;
    looping[patterns + 3 * pair] = static_cast<unsigned char>(pair & 0xff);
    // Only the low nibble changes, because the high one belongs to the right half. Symbol 0x123,
    // for example, would store 0x23 in byte 0 and 1 in this nibble. The symbol then contains
    // itself, and expanding it would never end.
    looping[patterns + 3 * pair + 1] = static_cast<unsigned char>((looping[patterns + 3 * pair + 1] & 0xf0) | (pair >> 8));

    struct Case {
        const char* what;
        std::string fileName;
        std::vector<unsigned char> bytes;
        std::string fault;
    };
    // The last 16 of the 20496 bytes are the checksum, so a cut at 20480 loses just that and one
    // at 20479 a byte of data as well. In the index entry, byte 93 is the top byte of the block
    // number, so 0xff there points far past the table. The xor in the two cases after it
    // guarantees a byte different from the stored one.
    const Case cases[] = {
        {"cut in half", "KQvKR.rtbw", cut(kqvkr, 10248), "cut short (10248 of the 20496 bytes its header gives)"},
        {"one byte of data missing", "KQvKR.rtbw", cut(kqvkr, 20479),
         "cut short (20479 of the 20496 bytes its header gives)"},
        {"the checksum missing", "KQvKR.rtbw", cut(kqvkr, 20480), "cut short (20480 of the 20496 bytes its header gives)"},
        {"a byte too many", "KQvKR.rtbw", longer, "longer than its header gives (20497 bytes, not 20496)"},
        {"cut in the header", "KQvKR.rtbw", cut(kqvkr, 40), "cut short (40 bytes)"},
        {"empty", "KQvKR.rtbw", {}, "too short to be a table (0 bytes)"},
        {"zeros", "KPvK.rtbw", std::vector<unsigned char>(kpvk.size(), 0), "not a WDL table (its magic number is wrong)"},
        {"zeros named for DTZ", "KPvK.rtbz", std::vector<unsigned char>(kpvk.size(), 0),
         "not a DTZ table (its magic number is wrong)"},
        {"win/draw/loss table named for DTZ", "KPvK.rtbz", kpvk, "not a DTZ table (its magic number is wrong)"},
        {"renamed", "KRvK.rtbw", kqvk, "it holds the men of KQvK, not KRvK"},
        {"renamed to a table of four", "KQvKR.rtbw", kqvk, "its header lists no valid men"},
        {"renamed to one with pawns", "KPvK.rtbw", kqvk, "its header does not fit a table of KPvK"},
        {"a man changed", "KQvK.rtbw", changed(kqvk, 7, 0x46), "it holds the men of KRvK, not KQvK"},
        {"a man no table has", "KQvK.rtbw", changed(kqvk, 7, 0x07), "its header lists no valid men"},
        {"group order beyond the groups", "KQvK.rtbw", changed(kqvk, 5, 0x0f),
         "its header is damaged (the order of its men)"},
        {"symbols that expand forever", "KQvK.rtbw", looping, "its header is damaged (its decoding tables)"},
        {"a code length of zero", "KQvK.rtbw", changed(kqvk, Part + 9, 0), "its header is damaged (its decoding tables)"},
        {"block size beyond any table", "KQvK.rtbw", changed(kqvk, Part + 1, 40),
         "its header is damaged (its decoding tables)"},
        {"a single value that is no outcome", "KQvK.rtbw", changed(kqvk, 11, 5),
         "its header is damaged (its decoding tables)"},
        {"a stored value that is no outcome", "KQvK.rtbw", changed(kqvk, patterns + 3 * leaf, 8),
         "its header is damaged (its decoding tables)"},
        // The second half's index (one entry at byte 90: block, offset) and
        // block sizes (two at 96), which the library follows blindly.
        {"an index entry naming a block beyond the table", "KQvK.rtbw", changed(kqvk, 93, 0xff), "its index is damaged"},
        {"an index entry's offset", "KQvK.rtbw", changed(kqvk, 94, kqvk[94] ^ 1), "its index is damaged"},
        {"a block size", "KQvK.rtbw", changed(kqvk, 96, kqvk[96] ^ 4), "its index is damaged"},
    };
    // The whole text is compared, so a file refused for another reason than the one its case is
    // about fails as well.
    for (const Case& c : cases) EXPECT_EQ(Fault(c.fileName, c.bytes), c.fault) << c.what;
}

}  // namespace
