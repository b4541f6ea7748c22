// Syzygy table files: the first byte picks a table, the second whether the
// input is its win/draw/loss file (even) or its DTZ file (odd), the rest is
// the file up to its compressed blocks, which are the sound file's; the
// table's other file is the sound one from data/syzygy. The
// tables are loaded as the engine loads them (a file the checks refuse is
// left out), and positions of the table are probed every way the engine
// probes: win/draw/loss, distance to zeroing, and the ranking of root moves.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"
#include "tablebase/lookup.h"
#include "tablebase/syzygy.h"
#include "tablebase/syzygyfile.h"
#include "tests/board_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Tables of three and four men, with and without pawns, split or not.
constexpr const char* Tables[] = {"KQvK", "KRvK", "KPvK", "KBNvK", "KPPvK", "KQvKR", "KRvKB", "KPvKP", "KNvKN"};

// Legal placements of the table's men, either side to move, the same for
// every input.
std::vector<Position*> PositionsOf(const std::string& material) {
    std::mt19937 random(27);
    std::vector<Position*> positions;
    std::string men;
    int side = 0;
    for (char c : material) {
        if (c == 'v') side = 1;
        else men += side ? static_cast<char>(c + 32) : c;
    }
    for (int tries = 0; positions.size() < 40 && tries < 100000; tries++) {
        char board[64] = {};
        bool placed = true;
        for (char man : men) {
            int sq = static_cast<int>(random() % 64);
            if (board[sq] || ((man == 'P' || man == 'p') && (sq < 8 || sq >= 56))) placed = false;
            board[sq] = man;
        }
        if (!placed) continue;
        int toMove = static_cast<int>(positions.size() % 2);
        Position* p = NewPosition((PlacementFen(board) + (toMove ? " b - -" : " w - -")).c_str());
        if (InCheck(p, toMove ^ 1)) {
            FreePosition(p);
            continue;
        }
        positions.push_back(p);
    }
    return positions;
}

std::string FileText(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    if (size < 2) return 0;
    // Kept for the whole run (never freed, and not a leak: reachable).
    static const auto* positions = [] {
        auto* made = new std::vector<std::vector<Position*>>;
        for (const char* t : Tables) made->push_back(PositionsOf(t));
        return made;
    }();
    const size_t table = data[0] % std::size(Tables);
    const bool dtz = data[1] % 2;
    const std::string name = Tables[table];
    std::filesystem::remove_all("tb");
    std::filesystem::create_directory("tb");
    const std::string shipped = std::string(KIV_SOURCE_DIR) + "/data/syzygy/" + name;
    const std::string other = FileText(shipped + (dtz ? ".rtbw" : ".rtbz"));
    FuzzWriteFile(("tb/" + name + (dtz ? ".rtbw" : ".rtbz")).c_str(), reinterpret_cast<const uint8_t*>(other.data()),
                  other.size());
    // The compressed blocks stay the sound file's: the library decodes them
    // without bounds, and no check short of decoding them tells damaged
    // ones from sound (the checks cover everything before them).
    const std::string sound = FileText(shipped + (dtz ? ".rtbz" : ".rtbw"));
    SyzygyName fileName;
    uint64_t dataStart = 0;
    ParseSyzygyName(name + (dtz ? ".rtbz" : ".rtbw"), &fileName);
    SyzygyFileFault(fileName, sound.size(), [&sound](uint64_t offset, size_t length, unsigned char* into) {
        if (offset + length > sound.size()) return false;
        std::copy(sound.begin() + static_cast<long>(offset), sound.begin() + static_cast<long>(offset + length), into);
        return true;
    }, &dataStart);
    std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (size_t i = dataStart; i < file.size() && i < sound.size(); i++) file[i] = sound[i];
    FuzzWriteFile(("tb/" + name + (dtz ? ".rtbz" : ".rtbw")).c_str(), reinterpret_cast<const uint8_t*>(file.data()),
                  file.size());
    LoadSyzygy("tb");
    int moves[MaxMoves];
    for (Position* p : (*positions)[table]) {
        int value;
        ProbeSyzygyWdl(p, &value);
        ProbeSyzygyDtz(p, &value);
        int count = GenLegal(p, moves);
        TableCounts counts;
        if (count > 1) RankRootMoves(p, moves, count, SyzygySettings{}, counts);
    }
    return 0;
}
