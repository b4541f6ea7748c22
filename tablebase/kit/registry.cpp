// Finding the table files: directory scanning, file checks, scheme choice
// and the registration with the Gaviota library.
#include <gtb-probe.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The start of a compressed block as each scheme writes it, after the
// block's first byte: its uncompressed size (scheme 1), a zlib header (3),
// a zero, the LZMA properties and a power-of-two dictionary size (4);
// scheme 2 has no header to check. The library decodes every block by the
// scheme of the file name, and its decoders do not survive (or misread) the
// data of another scheme.
constexpr size_t BlockStartBytes = 7;

bool BlockStartFits(const unsigned char* start, uintmax_t length, int scheme, uint32_t blockSize) {
    switch (scheme) {
        case 1: {
            uint32_t values = ReadWord(start + 1);
            return length >= 5 && values > 0 && values <= blockSize;
        }
        case 3: return length >= 3 && start[1] == 0x78 && ((start[1] << 8) | start[2]) % 31 == 0;
        case 4: {
            uint32_t dictionary = ReadWord(start + 3);
            return length >= BlockStartBytes && start[1] == 0 && start[2] < 225 && dictionary >= 4096 &&
                   (dictionary & (dictionary - 1)) == 0;
        }
        default: return length >= 2;
    }
}

// The block offsets of a table file: from byte 40 on, ascending, the first
// the end of that list (which the header word at byte 32 repeats), the last
// the end of the file. Empty when the list is broken.
std::vector<uintmax_t> BlockOffsets(FILE* f, uintmax_t size) {
    constexpr uintmax_t ListEndWord = 32, ListStart = 40;
    unsigned char header[ListStart + 4];
    if (size < ListStart + 8 || fread(header, 1, sizeof header, f) != sizeof header) return {};
    uintmax_t listEnd = ReadWord(&header[ListStart]);
    if (listEnd != ReadWord(&header[ListEndWord]) || listEnd < ListStart + 8 || listEnd > size ||
        (listEnd - ListStart) % 4 != 0)
        return {};
    std::vector<unsigned char> list(listEnd - ListStart - 4);
    if (fread(list.data(), 1, list.size(), f) != list.size()) return {};
    std::vector<uintmax_t> offsets{listEnd};
    for (size_t i = 0; i < list.size(); i += 4) {
        offsets.push_back(ReadWord(&list[i]));
        if (offsets.back() < offsets[offsets.size() - 2] || offsets.back() > size) return {};
    }
    if (offsets.back() != size) return {};
    return offsets;
}

// The library trusts a table file's header, block list and the start of
// each block, so a file where they do not hold (empty, cut short, not a
// table, another scheme than its name says) is left out rather than probed.
bool FileIsSound(const fs::path& file, int scheme) {
    constexpr long BlockSizeWord = 8;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    uintmax_t size = fs::file_size(file, error);
    if (error) return false;
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return false;
    std::vector<uintmax_t> offsets = BlockOffsets(f, size);
    unsigned char word[4];
    bool sound = !offsets.empty() && fseek(f, BlockSizeWord, SEEK_SET) == 0 && fread(word, 1, 4, f) == 4;
    uint32_t blockSize = sound ? ReadWord(word) : 0;
    for (size_t i = 0; sound && i + 1 < offsets.size(); i++) {
        unsigned char start[BlockStartBytes] = {};
        uintmax_t length = offsets[i + 1] - offsets[i];
        size_t wanted = static_cast<size_t>(std::min<uintmax_t>(length, sizeof start));
        sound = fseek(f, static_cast<long>(offsets[i]), SEEK_SET) == 0 && fread(start, 1, wanted, f) == wanted &&
                BlockStartFits(start, length, scheme, blockSize);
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

// The library is given a directory of its own, holding links to the sound
// tables of the chosen scheme only: at registration it reads every table
// file of the directories it is given, trusting their headers, so a broken
// file beside sound ones must never reach it.
std::string linkDirectory;

void RemoveLinkDirectory() {
    if (linkDirectory.empty()) return;
    std::error_code error;
    fs::remove_all(linkDirectory, error);
    linkDirectory.clear();
}

// Makes the link directory: a link to the first sound copy of each
// material. False when it cannot be made.
bool LinkTables(const std::vector<std::string>& directories, const std::vector<std::set<std::string>>& holders,
                const std::set<std::string>& materials, int scheme) {
    static const bool removedAtExit = atexit(RemoveLinkDirectory) == 0;
    (void)removedAtExit;
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/kiv-tables-XXXXXX";
    if (pattern.size() > MaxDirectoryLength || !mkdtemp(pattern.data())) return false;
    linkDirectory = pattern;
    std::string suffix = ".gtb.cp" + std::to_string(scheme);
    for (const std::string& m : materials) {
        for (size_t d = 0; d < directories.size(); d++) {
            if (!holders[d].count(m)) continue;
            std::error_code error;
            fs::path target = fs::absolute(fs::path(directories[d]) / (m + suffix), error);
            if (!error) fs::create_symlink(target, fs::path(linkDirectory) / (m + suffix), error);
            break;
        }
    }
    return true;
}

void DropRegistration() {
    if (tbcache_is_on()) tbcache_done();
    if (tb_is_initialized()) tb_done();
    if (gaviotaPaths) gaviotaPaths = tbpaths_done(gaviotaPaths);
    RemoveLinkDirectory();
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
            bool fileSound = FileIsSound(entries->path(), name.scheme);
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

    if (!LinkTables(directories, holders[scheme], materials[scheme], scheme)) return 0;
    gaviotaPaths = tbpaths_add(tbpaths_init(), linkDirectory.c_str());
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
