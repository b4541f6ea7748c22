// Loading Syzygy tables for Fathom: the directories of a path scanned, each
// table file checked, the sound ones linked into a private directory that
// alone is handed to the library, and the probes of positions.
#include "tablebase/syzygy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <tbprobe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <vector>

#include "base/output.h"
#include "board/movegen.h"
#include "tablebase/syzygyfile.h"


namespace {

namespace fs = std::filesystem;

// Fathom's entry points. The library is loaded at run time and kept
// private: it and the Gaviota library both export a tb_init, and linked into
// one program each would call the other's.
struct FathomLibrary {
    bool (*init)(const char* path);
    unsigned (*probeWdl)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                         uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned ep, bool whiteToMove);
    unsigned (*probeRoot)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                          uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned ep,
                          bool whiteToMove, unsigned* results);
    int (*rankRoot)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks, uint64_t bishops,
                    uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling, unsigned ep,
                    bool whiteToMove, bool hasRepeated, bool useRule50, TbRootMoves* results);
    int (*rankRootWdl)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                       uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling,
                       unsigned ep, bool whiteToMove, bool useRule50, TbRootMoves* results);
    const unsigned* largest;
};

// The library, or nullptr (said once) when it cannot be loaded.
const FathomLibrary* Fathom() {
    static FathomLibrary library;
    static const bool loaded = [] {
        constexpr const char* Name = "libfathom.so.1";
        void* handle = dlopen(Name, RTLD_NOW | RTLD_LOCAL);
        auto find = [handle](auto& entry, const char* symbol) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(handle ? dlsym(handle, symbol) : nullptr);
            return entry != nullptr;
        };
        bool found = find(library.init, "tb_init") && find(library.probeWdl, "tb_probe_wdl_impl") &&
                     find(library.probeRoot, "tb_probe_root_impl") && find(library.rankRoot, "tb_probe_root_dtz") &&
                     find(library.rankRootWdl, "tb_probe_root_wdl") && find(library.largest, "TB_LARGEST");
        if (!found) Print(0, "Cannot load %s for the Syzygy tables (%s).\n", Name, handle ? "symbols missing" : dlerror());
        return found;
    }();
    return loaded ? &library : nullptr;
}

// Initialises Fathom on a directory. Its messages go to the standard error
// stream, where it reports every table it lets go of as a failed munmap
// (the call succeeds): silenced while it runs.
bool InitFathom(const std::string& directory) {
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int quiet = open("/dev/null", O_WRONLY);
    if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    bool ok = Fathom()->init(directory.c_str());
    if (saved >= 0 && quiet >= 0) dup2(saved, STDERR_FILENO);
    if (quiet >= 0) close(quiet);
    if (saved >= 0) close(saved);
    return ok;
}

// Serialises loading, and guards the count of holders and the waiting path.
std::mutex loadLock;
int holders = 0;
bool pathWaiting = false;
std::string waitingPath;
// Fathom's root probes keep state of their own: one at a time.
std::mutex rootProbeLock;

// What is loaded; written only under loadLock while nobody holds the tables.
std::atomic<int> largest{0};
int wdlTables = 0, dtzTables = 0;
bool fathomLoaded = false;

// Fathom reads the path it is given with its own rules (separators, buffers
// of its own size): it is given one short directory of its own, holding
// links to the files that passed the checks.
std::string linkDirectory;

void RemoveLinkDirectory() {
    if (linkDirectory.empty()) return;
    std::error_code error;
    fs::remove_all(linkDirectory, error);
    linkDirectory.clear();
}

bool MakeLinkDirectory() {
    static const bool removedAtExit = atexit(RemoveLinkDirectory) == 0;
    (void)removedAtExit;
    const char* temporary = getenv("TMPDIR");
    std::string base = temporary && *temporary ? temporary : "/tmp";
    // A directory Fathom might misread is not used.
    if (base.size() > 200 || base.find(':') != std::string::npos) base = "/tmp";
    std::string pattern = base + "/kiv-syzygy-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    linkDirectory = pattern;
    return true;
}

// A path as messages show it: a very long one by its ends.
std::string Shown(const std::string& path) {
    constexpr size_t Longest = 120;
    if (path.size() <= Longest) return path;
    return path.substr(0, 80) + "..." + path.substr(path.size() - 30) + " (" + std::to_string(path.size()) +
           " characters)";
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> directories;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(':', start);
        std::string d = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!d.empty() && std::find(directories.begin(), directories.end(), d) == directories.end())
            directories.push_back(d);
        if (end == std::string::npos) return directories;
        start = end + 1;
    }
}

// What is wrong with a table file, read from the disk; empty when nothing.
std::string FileFault(const fs::path& file, const SyzygyName& name) {
    std::error_code error;
    uint64_t size = fs::file_size(file, error);
    if (error) return "it cannot be read (" + error.message() + ")";
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return "it cannot be read";
    std::string fault = SyzygyFileFault(name, size, [f](uint64_t offset, size_t length, unsigned char* into) {
        return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && fread(into, 1, length, f) == length;
    });
    fclose(f);
    return fault;
}

struct SoundFile {
    fs::path file;
    SyzygyName name;
};

void Release() {
    // Fathom's own release calls the other library's tb_init; loading an
    // empty directory lets go of everything as well.
    if (fathomLoaded && MakeLinkDirectory()) InitFathom(linkDirectory);
    fathomLoaded = false;
    largest = 0;
    wdlTables = dtzTables = 0;
    RemoveLinkDirectory();
}

void TouchTables(const std::vector<SyzygyName>& tables);

void Load(const std::string& path) {
    Release();
    if (path.empty() || !Fathom()) return;
    std::map<std::string, SoundFile> sound;  // by file name: the first sound copy along the path
    bool readable = false;
    for (const std::string& directory : SplitPath(path)) {
        std::error_code error;
        fs::directory_iterator entries(directory, error);
        std::vector<fs::path> files;
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) files.push_back(entries->path());
        if (error) {
            Print(0, "Cannot read the Syzygy directory %s (%s).\n", Shown(directory).c_str(), error.message().c_str());
            continue;
        }
        readable = true;
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string fileName = file.filename().string();
            size_t dot = fileName.find('.');
            std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
            if ((extension != ".rtbw" && extension != ".rtbz") || sound.count(fileName)) continue;
            SyzygyName name;
            std::string fault = ParseSyzygyName(fileName, &name) ? FileFault(file, name)
                                                                 : "no table has this name";
            if (fault.empty()) {
                sound[fileName] = {fs::absolute(file, error), name};
                continue;
            }
            Print(0, "Syzygy table %s refused: %s.\n", Shown(file.string()).c_str(), fault.c_str());
        }
    }

    int men = 0, tables = 0, withDtz = 0;
    if (!sound.empty() && MakeLinkDirectory()) {
        for (const auto& [fileName, s] : sound) {
            std::error_code error;
            fs::path link = fs::path(linkDirectory) / fileName;
            fs::create_symlink(s.file, link, error);
            if (error || !fs::is_regular_file(link, error)) {
                Print(0, "Syzygy table %s refused: it cannot be reached from %s.\n", Shown(s.file.string()).c_str(),
                      linkDirectory.c_str());
                fs::remove(link, error);
                continue;
            }
        }
        for (const auto& [fileName, s] : sound) {
            std::error_code error;
            if (s.name.dtz || !fs::exists(fs::path(linkDirectory) / fileName, error)) continue;
            tables++;
            men = std::max(men, s.name.men);
            if (fs::exists(fs::path(linkDirectory) / (s.name.material + ".rtbz"), error)) withDtz++;
        }
    }
    if (tables && InitFathom(linkDirectory)) {
        fathomLoaded = true;
        // The library knows tables up to a size of its own.
        largest = std::min<int>(men, static_cast<int>(*Fathom()->largest));
        wdlTables = tables;
        dtzTables = withDtz;
        std::vector<SyzygyName> linked;
        for (const auto& [fileName, s] : sound) {
            std::error_code error;
            if (!s.name.dtz && fs::exists(fs::path(linkDirectory) / fileName, error)) linked.push_back(s.name);
        }
        TouchTables(linked);
    }
    if (largest > 0) {
        std::string dtz = withDtz == tables ? "" : " (" + std::to_string(tables - withDtz) + " without DTZ)";
        Print(0, "Found %d Syzygy tables%s of up to %d men in %s.\n", tables, dtz.c_str(), int(largest),
              Shown(path).c_str());
    } else {
        Release();
        if (readable) Print(0, "No Syzygy tables in %s.\n", Shown(path).c_str());
    }
}

// Square s of a board of Kiv (bit 63 - s) on Fathom's (bit s).
uint64_t FathomSquares(BitBoard b) {
    b = __builtin_bswap64(b);
    b = ((b >> 1) & 0x5555555555555555ull) | ((b & 0x5555555555555555ull) << 1);
    b = ((b >> 2) & 0x3333333333333333ull) | ((b & 0x3333333333333333ull) << 2);
    return ((b >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((b & 0x0F0F0F0F0F0F0F0Full) << 4);
}

struct FathomBoard {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
    bool whiteToMove;
};

FathomBoard BoardOf(const Position* p) {
    auto both = [p](int type) { return FathomSquares(p->Pieces[White][type] | p->Pieces[Black][type]); };
    return {FathomSquares(p->Pieces[White][0]),
            FathomSquares(p->Pieces[Black][0]),
            both(King),
            both(Queen),
            both(Rook),
            both(Bishop),
            both(Knight),
            both(Pawn),
            static_cast<unsigned>(p->EnPassant),
            p->ToMove == White};
}

int Men(const Position* p) { return __builtin_popcountll(p->Pieces[White][0] | p->Pieces[Black][0]); }

// Whether the tables may hold p at all: bare kings have no table. Fathom
// aborts the process on a position that cannot arise in a game (a king
// missing or in check with the other side to move): such a position, which
// the console's set-up lets through, is never given to it.
bool Probeable(const Position* p) {
    int men = Men(p);
    return men >= 3 && men <= largest && p->Castle == 0 && CountBits(p->Pieces[White][King]) == 1 &&
           CountBits(p->Pieces[Black][King]) == 1 && !InCheck(p, p->ToMove ^ 1);
}

// Fathom's ranks: a win within the fifty-move rule ranks at WinRank, one
// beyond it lower, down to WinRank - 100 and below; losses likewise.
constexpr int WinRank = 1000, FiftyMoveRanks = 100;

// Fathom's outcome code as ours; false for a code no outcome has (the
// value a damaged table gave).
bool FromFathomWdl(unsigned code, int* wdl) {
    constexpr int Outcome[5] = {WdlLoss, WdlBlessedLoss, WdlDraw, WdlCursedWin, WdlWin};
    if (code >= 5) return false;
    *wdl = Outcome[code];
    return true;
}

// Fathom as Debian builds it has no locks: it sets a table up at the first
// probe that reaches it, and two threads doing so at once crash it. So every
// table is reached once here, while loading, by a probe of a position of its
// men that has no capture (a capture could answer before the table is read).
void TouchTables(const std::vector<SyzygyName>& tables) {
    uint64_t seed = 0x9e3779b97f4a7c15ULL;
    auto next = [&seed](int range) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return static_cast<int>(seed % static_cast<uint64_t>(range));
    };
    // Syzygy's men by type, pawn = 0 ... king = 5, as board codes.
    constexpr int Types[6] = {Pawn, Knight, Bishop, Rook, Queen, King};
    Position* p = NewPosition("8/8/8/8/8/8/8/K6k w - -");
    for (const SyzygyName& name : tables) {
        bool touched = false;
        for (int attempt = 0; attempt < 1000 && !touched; attempt++) {
            std::fill(p->Board, p->Board + 64, 0);
            p->Pieces[White][0] = p->Pieces[Black][0] = 0;
            for (int side = 0; side < 2; side++)
                for (int type = 0; type < 6; type++)
                    for (int n = 0; n < name.count[side][type]; n++) {
                        int sq;
                        do sq = next(64);
                        while (p->Board[sq] || (type == 0 && (sq < 8 || sq >= 56)));
                        p->Board[sq] = static_cast<signed char>(side == White ? Types[type] : -Types[type]);
                        p->Pieces[side][0] |= SetMask[sq];
                    }
            RecomputePosition(p);
            int moves[MaxMoves];
            int count = Probeable(p) && !InCheck(p, p->ToMove) ? GenLegal(p, moves) : 0;
            bool quiet = count > 0;
            for (int i = 0; i < count && quiet; i++) quiet = p->Board[MoveTo(moves[i])] == 0;
            if (quiet) {
                FathomBoard b = BoardOf(p);
                Fathom()->probeWdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                   b.whiteToMove);
                touched = true;
            }
        }
        if (!touched) Print(9, "Syzygy table %s: no quiet position found to set it up at load.\n", name.material.c_str());
    }
    FreePosition(p);
}

}  // namespace

void LoadSyzygy(const std::string& path) {
    std::lock_guard<std::mutex> guard(loadLock);
    if (holders > 0) {
        pathWaiting = true;
        waitingPath = path;
        return;
    }
    Load(path);
}

SyzygyInUse::SyzygyInUse() {
    std::lock_guard<std::mutex> guard(loadLock);
    holders++;
}

SyzygyInUse::~SyzygyInUse() {
    std::lock_guard<std::mutex> guard(loadLock);
    if (--holders > 0 || !pathWaiting) return;
    pathWaiting = false;
    Load(waitingPath);
}

int SyzygyLargest() { return largest; }
int SyzygyTables() { return wdlTables; }
int SyzygyDtzTables() { return dtzTables; }

int SyzygyProbeMen(int probeLimit) { return std::min<int>(largest, probeLimit); }

bool SyzygyHolds(const Position* p, int probeLimit) { return Men(p) <= SyzygyProbeMen(probeLimit) && Probeable(p); }

bool RankSyzygyRoot(const Position* p, bool useRule50, bool hasRepeated, std::vector<SyzygyRootRank>* ranks,
                    bool* byDtz) {
    if (!Probeable(p)) return false;
    FathomBoard b = BoardOf(p);
    const unsigned rule50 = static_cast<unsigned>(std::min(p->LogTop->Reversible, 100));
    std::lock_guard<std::mutex> guard(rootProbeLock);
    // Large (a principal variation of 256 plies for each move): kept here,
    // under the lock.
    static TbRootMoves moves;
    *byDtz = dtzTables > 0 && Fathom()->rankRoot(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                                 b.pawns, rule50, 0, b.ep, b.whiteToMove, hasRepeated, useRule50,
                                                 &moves);
    if (!*byDtz && !Fathom()->rankRootWdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                          b.pawns, rule50, 0, b.ep, b.whiteToMove, useRule50, &moves))
        return false;
    ranks->clear();
    for (unsigned i = 0; i < moves.size; i++) {
        const TbRootMove& m = moves.moves[i];
        int promotes = TB_MOVE_PROMOTES(m.move);
        // Fathom numbers promotions queen 1 ... knight 4.
        int promotion = promotes >= TB_PROMOTES_QUEEN && promotes <= TB_PROMOTES_KNIGHT ? Queen + 1 - promotes : 0;
        ranks->push_back({static_cast<int>(TB_MOVE_FROM(m.move)), static_cast<int>(TB_MOVE_TO(m.move)), promotion,
                          m.tbRank});
    }
    return !ranks->empty();
}

int SyzygyRankOutcome(int rank, bool rule50) {
    const int win = rule50 ? WinRank - FiftyMoveRanks : 1;
    return rank >= win ? WdlWin : rank > 0 ? WdlCursedWin : rank == 0 ? WdlDraw : rank > -win ? WdlBlessedLoss : WdlLoss;
}

bool ProbeSyzygyWdl(const Position* p, int* wdl) {
    if (!Probeable(p)) return false;
    FathomBoard b = BoardOf(p);
    unsigned result = Fathom()->probeWdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                         b.pawns, b.ep, b.whiteToMove);
    return result != TB_RESULT_FAILED && FromFathomWdl(result, wdl);
}

bool ProbeSyzygyDtz(const Position* p, int* dtz) {
    if (!Probeable(p) || dtzTables == 0) return false;
    FathomBoard b = BoardOf(p);
    unsigned result;
    {
        std::lock_guard<std::mutex> guard(rootProbeLock);
        result = Fathom()->probeRoot(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                     b.ep, b.whiteToMove, nullptr);
    }
    if (result == TB_RESULT_FAILED) return false;
    // Mate ends the count as a zeroing move would, one ply on.
    if (result == TB_RESULT_CHECKMATE || result == TB_RESULT_STALEMATE) {
        *dtz = result == TB_RESULT_CHECKMATE ? -1 : 0;
        return true;
    }
    int wdl;
    if (!FromFathomWdl(TB_GET_WDL(result), &wdl)) return false;
    int distance = static_cast<int>(TB_GET_DTZ(result));
    *dtz = wdl > 0 ? distance : wdl < 0 ? -distance : 0;
    return true;
}
