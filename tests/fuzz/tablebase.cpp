// Tablebase files: the first byte picks the material and the second the
// compression scheme the file is named for, the rest is the file. The kit
// registers it and values are read for positions spread over the table.
//
// Names of schemes 2 to 4 only: the library's Huffman decoder (scheme 1)
// does not survive damaged compressed data, which the kit cannot tell from
// sound data without decoding it; the kit does check that a file named for
// scheme 1 holds blocks of that scheme (a unit test covers it).
#include <string>
#include <vector>

#include "tablebase/kit/tbkit.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Material {
    const char* name;
    int white[5], black[5];  // pawns, knights, bishops, rooks, queens
};

constexpr Material Materials[] = {
    {"kqk", {0, 0, 0, 0, 1}, {}}, {"krk", {0, 0, 0, 1, 0}, {}}, {"kbk", {0, 0, 1, 0, 0}, {}},
    {"knk", {0, 1, 0, 0, 0}, {}}, {"kpk", {1, 0, 0, 0, 0}, {}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    if (size < 2) return 0;
    const Material& m = Materials[data[0] % std::size(Materials)];
    int scheme = 2 + data[1] % 3;
    std::filesystem::remove_all("tb");
    std::filesystem::create_directory("tb");
    std::string name = std::string("tb/") + m.name + ".gtb.cp" + std::to_string(scheme);
    FuzzWriteFile(name.c_str(), data + 2, size - 2);
    if (!TbKitInitialise("tb")) return 0;
    static std::vector<uint64_t> cache(1 << 14);
    TbKitSetCache(cache.data(), cache.size() * sizeof(uint64_t));
    int table = TbKitFindTable(m.white, m.black);
    // Placements from a fixed sequence: the same probes for every input.
    uint32_t state = 12345;
    auto square = [&state] {
        state = state * 1103515245 + 12345;
        return static_cast<int>(state >> 16) & 63;
    };
    for (int probe = 0; probe < 200; probe++) {
        int first[16] = {}, second[16] = {};
        for (int& sq : first) sq = square();
        for (int& sq : second) sq = square();
        int side = probe & 1;
        TbKitReadValue(TbKitIndex(table, side, first, second, TbKitNoEnPassant, false), side, table);
    }
    return 0;
}
