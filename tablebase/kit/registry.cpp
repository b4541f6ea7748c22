// Finding the table files: directory scanning, file checks, scheme choice
// and the registration with the Gaviota library.
#include <gtb-probe.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tablebase/kit/tables.h"
#include "tablebase/kit/tbkit.h"

std::vector<KitTable> kitTables;

namespace {

namespace fs = std::filesystem;

constexpr char PieceLetters[] = "pnbrq";
constexpr int Schemes = 4;  // compressed forms .gtb.cp1 ... .gtb.cp4
// The library builds file paths in buffers of tb_MAXPATHLEN: leave room for
// "/", the longest file name ("kqqqk.gtb.cp4") and the terminating zero.
constexpr size_t MaxDirectoryLength = tb_MAXPATHLEN - 15;

// The path list handed to the library; it stays alive while registered.
const char** gaviotaPaths = nullptr;

// A material as its table file names it, e.g. "kqk", "krpkr".
struct TableName {
    std::string material;
    int scheme;
};

int PieceIndex(char c) {
    for (int t = 0; t < 5; t++)
        if (PieceLetters[t] == c) return t;
    return -1;
}

// Reads a file name such as "kqk.gtb.cp4"; false if it names no table.
bool ParseFileName(const std::string& name, TableName* table) {
    size_t dot = name.find('.');
    if (dot == std::string::npos || name.size() != dot + 8 || name.compare(dot, 7, ".gtb.cp") != 0)
        return false;
    int scheme = name[dot + 7] - '0';
    if (scheme < 1 || scheme > Schemes) return false;
    std::string material = name.substr(0, dot);
    size_t secondKing = material.find('k', 1);
    if (material.size() < 3 || material.size() > MaxTableMen || material[0] != 'k' ||
        secondKing == std::string::npos)
        return false;
    for (size_t i = 1; i < material.size(); i++)
        if (i != secondKing && PieceIndex(material[i]) < 0) return false;
    *table = {material, scheme};
    return true;
}

KitTable MaterialTable(const std::string& material) {
    KitTable table{};
    int side = 0;
    for (size_t i = 1; i < material.size(); i++) {
        if (material[i] == 'k')
            side = 1;
        else
            table.count[side][PieceIndex(material[i])]++;
    }
    table.men = static_cast<int>(material.size());
    return table;
}

uint32_t ReadWord(const unsigned char* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
}

// A table file holds, from byte 40 on, the ascending offsets of its
// compressed blocks: the first is the end of that list, the last the end of
// the file; the header word at byte 32 repeats where the list ends. The
// library trusts them, so a file whose list is broken (empty, cut short,
// not a table) or whose header disagrees with it is left out rather than
// probed.
bool FileIsSound(const fs::path& file) {
    constexpr uintmax_t ListEndWord = 32, ListStart = 40;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    uintmax_t size = fs::file_size(file, error);
    if (error || size < ListStart + 8) return false;
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return false;
    bool sound = false;
    unsigned char header[ListStart + 4];
    if (fread(header, 1, sizeof header, f) == sizeof header) {
        uintmax_t listEnd = ReadWord(&header[ListStart]);
        if (listEnd == ReadWord(&header[ListEndWord]) && listEnd >= ListStart + 8 && listEnd <= size &&
            (listEnd - ListStart) % 4 == 0) {
            std::vector<unsigned char> list(listEnd - ListStart - 4);
            if (fread(list.data(), 1, list.size(), f) == list.size()) {
                uintmax_t previous = listEnd;
                sound = true;
                for (size_t i = 0; i < list.size() && sound; i += 4) {
                    uintmax_t offset = ReadWord(&list[i]);
                    sound = offset >= previous && offset <= size;
                    previous = offset;
                }
                sound = sound && previous == size;
            }
        }
    }
    fclose(f);
    return sound;
}

// The directories of paths, in order, without repeats, empty names and
// names too long for the library.
std::vector<std::string> SplitPaths(const char* paths) {
    std::vector<std::string> directories;
    std::string current;
    for (const char* c = paths;; c++) {
        if (*c == ',' || *c == ';' || *c == '\0') {
            bool seen = false;
            for (const std::string& d : directories) seen = seen || d == current;
            if (!current.empty() && current.size() <= MaxDirectoryLength && !seen)
                directories.push_back(current);
            current.clear();
            if (*c == '\0') break;
        } else {
            current += *c;
        }
    }
    return directories;
}

void DropRegistration() {
    if (tbcache_is_on()) tbcache_done();
    if (tb_is_initialized()) tb_done();
    if (gaviotaPaths) gaviotaPaths = tbpaths_done(gaviotaPaths);
    kitTables.clear();
    DropValueCache();
}

}  // namespace

int TbKitInitialise(const char* paths) {
    DropRegistration();
    std::vector<std::string> directories = SplitPaths(paths ? paths : "");

    // Per scheme: every table file seen, with whether all its copies are sound,
    // and the directories that hold a sound one.
    std::map<std::string, bool> sound[Schemes + 1];
    std::vector<std::set<std::string>> holders[Schemes + 1];
    for (auto& h : holders) h.resize(directories.size());
    for (size_t d = 0; d < directories.size(); d++) {
        std::error_code error;
        fs::directory_iterator entries(directories[d], error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            TableName name;
            if (!ParseFileName(entries->path().filename().string(), &name)) continue;
            bool fileSound = FileIsSound(entries->path());
            auto [entry, added] = sound[name.scheme].emplace(name.material, fileSound);
            if (!added) entry->second = entry->second && fileSound;
            if (fileSound) holders[name.scheme][d].insert(name.material);
        }
    }

    // The library reads one scheme at a time: take the one with the most
    // usable tables (ties to the higher, more compact scheme).
    int scheme = 0;
    size_t best = 0;
    std::set<std::string> materials[Schemes + 1];
    for (int s = Schemes; s >= 1; s--) {
        for (const auto& [material, ok] : sound[s])
            if (ok) materials[s].insert(material);
        if (materials[s].size() > best) best = materials[s].size(), scheme = s;
    }
    if (!scheme) return 0;

    gaviotaPaths = tbpaths_init();
    for (size_t d = 0; d < directories.size(); d++) {
        bool holds = false;
        for (const std::string& m : holders[scheme][d]) holds = holds || materials[scheme].count(m);
        if (holds) gaviotaPaths = tbpaths_add(gaviotaPaths, directories[d].c_str());
    }
    tb_init(0, scheme, gaviotaPaths);
    // Bit 2(m - 3) of the availability says the library took tables of m men.
    unsigned available = tb_availability();
    int maxMen = 0;
    for (const std::string& m : materials[scheme]) {
        KitTable table = MaterialTable(m);
        if (!(available & (1u << (2 * (table.men - 3)))) || kitTables.size() == MaxTables) continue;
        kitTables.push_back(table);
        if (table.men > maxMen) maxMen = table.men;
    }
    if (!maxMen) DropRegistration();
    return maxMen;
}

int TbKitFindTable(const int whiteCount[5], const int blackCount[5]) {
    int swappedMatch = 0;
    for (size_t i = 0; i < kitTables.size(); i++) {
        const KitTable& t = kitTables[i];
        bool direct = true, swapped = true;
        for (int type = 0; type < 5; type++) {
            direct = direct && t.count[0][type] == whiteCount[type] && t.count[1][type] == blackCount[type];
            swapped = swapped && t.count[0][type] == blackCount[type] && t.count[1][type] == whiteCount[type];
        }
        if (direct) return static_cast<int>(i) + 1;
        if (swapped && !swappedMatch) swappedMatch = -static_cast<int>(i) - 1;
    }
    return swappedMatch;
}

bool TbKitTablePresent(int table, int side) {
    return table >= 1 && table <= static_cast<int>(kitTables.size()) && (side == 0 || side == 1);
}
