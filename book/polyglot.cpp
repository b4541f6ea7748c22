/*
 * Looks up opening moves in a sorted file of fixed-size entries that stays on disk: Open checks
 * the whole file once, and each later look-up reads single entries from it. CheckEntries
 * establishes the key order that the binary search in LowerBound relies on. Moves gathers the
 * entries of one position from that index on, and Choose and Show both work from its sorted list.
 * A failed check or read goes through Refuse, which closes the file, so InUse turns false and
 * later calls of ChooseOpeningMove ask the databases instead.
 */
#include "book/polyglot.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/output.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/status.h"
#include "book/bookprobe.h"
#include "book/polyglotkey.h"

namespace {

constexpr int EntryBytes = 16;
// Entries read at a time when the file is checked.
constexpr int CheckChunk = 4096;

struct PolyglotEntry {
    uint64_t key;
    unsigned move;
    unsigned weight;
};

// Each byte pushes the earlier ones up by eight bits: 0x01, 0x02 gives 0x0102, or 258. Beyond
// eight bytes the first ones would be shifted out.
uint64_t BigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; i++) value = value << 8 | bytes[i];
    return value;
}

// The learn value in the last four bytes is not decoded.
PolyglotEntry DecodeEntry(const unsigned char* bytes) {
    return {BigEndian(bytes, 8), unsigned(BigEndian(bytes + 8, 2)), unsigned(BigEndian(bytes + 10, 2))};
}

}  // namespace

void PolyglotBook::Close() {
    if (fd >= 0) close(fd);
    // Resetting fd lets Close run again, as the destructor does after a refusal, without closing a
    // descriptor twice.
    fd = -1;
    entries = 0;
}

// The name in file outlives the refusal, so File still reports it. A reason longer than 255
// characters is cut.
void PolyglotBook::Refuse(const char* reason, ...) {
    char text[256];
    va_list args;
    va_start(args, reason);
    vsnprintf(text, sizeof text, reason, args);
    va_end(args);
    Print(0, "Polyglot book %s refused: %s.\n", file.c_str(), text);
    Close();
}

bool PolyglotBook::ReadEntries(long long first, int count, unsigned char* bytes) {
    size_t wanted = size_t(count) * EntryBytes, got = 0;
    while (got < wanted) {
        // pread may deliver less than was asked, so each round continues at the byte after the
        // last one received. A result of 0 means the file ends before the entries counted when it
        // was opened.
        ssize_t n = pread(fd, bytes + got, wanted - got, off_t(first * EntryBytes + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Refuse("it cannot be read (%s)", n < 0 ? strerror(errno) : "it ended early");
            return false;
        }
        got += size_t(n);
    }
    return true;
}

namespace {

// A move code a Polyglot book can hold: 0 (no move, passed over), or two
// different squares, with a promotion (knight 1 to queen 4) only onto the
// last rank of either side.
bool ValidMoveCode(unsigned code) {
    if (code == 0) return true;
    // The target square is in bits 0 to 5, the origin in 6 to 11, the promotion in 12 to 14; bit
    // 15 must be clear. For example e7 to e8 with a queen is 4 << 12 | 52 << 6 | 60 = 19772.
    unsigned from = (code >> 6) & 63, to = code & 63, promotion = (code >> 12) & 7;
    if (code >> 15 || promotion > 4 || from == to) return false;
    return promotion == 0 || RankOf(int(to)) == 0 || RankOf(int(to)) == 7;
}

}  // namespace

bool PolyglotBook::CheckEntries() {
    std::vector<unsigned char> bytes(size_t(CheckChunk) * EntryBytes);
    uint64_t previous = 0;
    for (long long first = 0; first < entries; first += CheckChunk) {
        // The last chunk may be short: 5000 entries are read as 4096 and then 904.
        int count = int(std::min<long long>(CheckChunk, entries - first));
        if (!ReadEntries(first, count, bytes.data())) return false;
        for (int i = 0; i < count; i++) {
            PolyglotEntry e = DecodeEntry(&bytes[size_t(i) * EntryBytes]);
            // Equal keys pass, because a position with several moves has one entry for each.
            // previous carries over from chunk to chunk, so the order is checked across their
            // borders too.
            if (e.key < previous) {
                Refuse("its keys are out of order at entry %lld", first + i);
                return false;
            }
            if (!ValidMoveCode(e.move)) {
                Refuse("entry %lld holds no valid move", first + i);
                return false;
            }
            previous = e.key;
        }
    }
    return true;
}

long long PolyglotBook::LowerBound(uint64_t key) {
    long long low = 0, high = entries;
    unsigned char bytes[EntryBytes];
    while (low < high) {
        // The answer stays within low to high. With keys 3, 5, 5, 9 and key 5, the probes at 2, 1
        // and 0 end at index 1, the first of the equal ones. When every key is smaller the result
        // is entries, one past the last.
        long long middle = low + (high - low) / 2;
        if (!ReadEntries(middle, 1, bytes)) return -1;
        if (DecodeEntry(bytes).key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

namespace {

// Polyglot's promotion code of a move word: knight 1 ... queen 4, else 0.
unsigned PromotionCode(int move) {
    if (move & MovePromoKnight) return 1;
    if (move & MovePromoBishop) return 2;
    if (move & MovePromoRook) return 3;
    if (move & MovePromoQueen) return 4;
    return 0;
}

// The Polyglot code of a legal move word: castling is the king taking its rook.
unsigned EncodeMove(int move) {
    int from = MoveFrom(move), to = MoveTo(move);
    // A king on e1 (4) gets target 7 (h1) here, or 0 (a1) for long castling below.
    if (move & MoveCastleShort) to = from + 3;
    if (move & MoveCastleLong) to = from - 4;
    return PromotionCode(move) << 12 | unsigned(from) << 6 | unsigned(to);
}

bool RepeatsGamePosition(Position* p, int move) {
    // Ply is read before the move is made, so it tells whether the game had earlier positions;
    // without them Repetitions is not asked.
    bool hasHistory = p->Ply > 0;
    MakeMove(p, move);
    bool repeats = hasHistory && Repetitions(p, false);
    UnmakeMove(p, move);
    return repeats;
}

}  // namespace

PolyglotBook::~PolyglotBook() { Close(); }

bool PolyglotBook::Open(const char* name) {
    Close();
    file = name ? name : "";
    if (file.empty()) return false;
    // Not blocking: a named pipe put in the book's place must not hang the engine.
    fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Refuse("it cannot be opened (%s)", strerror(errno));
        return false;
    }
    struct stat status;
    // The open descriptor is examined, not the path, so the file checked is the one read later.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Refuse("it is not a regular file");
        return false;
    }
    // An empty file needs its own test, since size 0 would pass the remainder test below.
    if (status.st_size == 0) {
        Refuse("it is empty");
        return false;
    }
    if (status.st_size % EntryBytes != 0) {
        Refuse("its size is not a whole number of %d-byte entries", EntryBytes);
        return false;
    }
    // CheckEntries loops up to entries, so the count must be set first.
    entries = status.st_size / EntryBytes;
    if (!CheckEntries()) return false;
    Print(1, "Polyglot book %s: %lld entries.\n", name, entries);
    return true;
}

// Encodes each legal move and compares, so the result is always legal; code 0 matches none, as its
// two squares are the same.
int DecodePolyglotMove(Position* p, unsigned code) {
    int legal[MaxMoves];
    int count = GenLegal(p, legal);
    for (int i = 0; i < count; i++)
        if (EncodeMove(legal[i]) == code) return legal[i];
    return 0;
}

int PolyglotBook::Moves(Position* p, PolyglotCandidate* candidates) {
    if (!InUse() || !HistoryHasRoom(p)) return 0;
    uint64_t key = PolyglotKey(p);
    long long index = LowerBound(key);
    if (index < 0) return 0;
    int count = 0;
    // A position has fewer legal moves than this; more entries of one key
    // are damage and are not read.
    long long end = std::min(entries, index + MaxMoves);
    unsigned char bytes[EntryBytes];
    for (; index < end; index++) {
        // A failure here also drops the candidates already gathered.
        if (!ReadEntries(index, 1, bytes)) return 0;
        PolyglotEntry e = DecodeEntry(bytes);
        if (e.key != key) break;
        // Moves that are not legal here (another position with the same
        // key, or the empty move) are passed over.
        int move = DecodePolyglotMove(p, e.move);
        if (!move) continue;
        PolyglotCandidate* same = std::find_if(candidates, candidates + count,
                                               [move](const PolyglotCandidate& c) { return c.move == move; });
        // A move left out as a repetition is not in the list, so a further entry for it is tested,
        // and left out, again.
        if (same != candidates + count)
            same->weight += e.weight;
        else if (!RepeatsGamePosition(p, move))
            candidates[count++] = {move, e.weight};
    }
    std::stable_sort(candidates, candidates + count,
                     [](const PolyglotCandidate& a, const PolyglotCandidate& b) { return a.weight > b.weight; });
    return count;
}

int PolyglotBook::Choose(Position* p) {
    PolyglotCandidate candidates[MaxMoves];
    int count = Moves(p, candidates);
    // The list is sorted, so a first weight of 0 means all are 0. Returning here also keeps the
    // remainder below from dividing by zero.
    if (count == 0 || candidates[0].weight == 0) return 0;
    if (bestMove) return candidates[0].move;
    uint64_t total = 0;
    for (int i = 0; i < count; i++) total += candidates[i].weight;
    // With weights 3 and 1 the draw is 0 to 3: 0 to 2 take the first move, 3 becomes 0 after the
    // subtraction and takes the second. A move of weight 0 is never drawn.
    uint64_t draw = Random64() % total;
    for (int i = 0; i < count; i++) {
        if (draw < candidates[i].weight) return candidates[i].move;
        draw -= candidates[i].weight;
    }
    return candidates[0].move;
}

void PolyglotBook::Show(Position* p) {
    PolyglotCandidate candidates[MaxMoves];
    int count = Moves(p, candidates);
    uint64_t total = 0;
    // Weights 3 and 1 are shown as 75 and 25 percent; with a total of 0 each share is printed as
    // 0.
    for (int i = 0; i < count; i++) total += candidates[i].weight;
    Print(0, "\t move weight prop\n");
    for (int i = 0; i < count; i++)
        Print(0, "\t%5s %6u %3.f\n", MoveToSAN(p, candidates[i].move), candidates[i].weight,
              total ? 100.0 * candidates[i].weight / double(total) : 0.0);
    Print(0, "\n");
}

// The books hold standard chess: a Chess960 game is played without them,
// also from the standard array (the same board, not the same game).
int ChooseOpeningMove(PolyglotBook& polyglot, Databases& databases, Position* p) {
    if (p->Chess960) return 0;
    // A Polyglot book in use that has no move for p gives 0; the databases are not tried in its
    // place.
    return polyglot.InUse() ? polyglot.Choose(p) : ChooseBookMove(databases, p);
}

// Chooses the book as ChooseOpeningMove does, so the moves listed come from the one the engine
// would play from.
void ShowOpeningMoves(PolyglotBook& polyglot, Databases& databases, Position* p) {
    if (p->Chess960)
        Print(0, "No book in Chess960 games.\n");
    else if (polyglot.InUse())
        polyglot.Show(p);
    else
        ShowBookMoves(databases, p);
}
