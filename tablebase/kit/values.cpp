// Positions of a table: the index that numbers them, and reading their
// values from the Gaviota library through a cache of decoded values.
#include <gtb-probe.h>

#include <cstdint>
#include <cstring>

#include "tablebase/kit/tables.h"
#include "tablebase/kit/tbkit.h"

namespace {

// The cache: one 64-bit word per slot, (key + 1) << 16 | value, 0 if empty.
uint64_t* cacheSlots = nullptr;
size_t cacheCount = 0;

constexpr int NoEpCode = 64;  // the index's en-passant digit for "none"

// Indexes stay below 65 * 64^5 (37 bits) and table numbers below 512, so
// keys fit in 47 bits.
uint64_t CacheKey(long long index, int side, int table) {
    return (static_cast<uint64_t>(index) << 10) | (side << 9) | static_cast<uint64_t>(table);
}

long long IndexLimit(const KitTable& table) {
    return static_cast<long long>(NoEpCode + 1) << (6 * table.men);
}

uint64_t* CacheSlot(uint64_t key) { return &cacheSlots[(key * 0x9E3779B97F4A7C15ull >> 20) % cacheCount]; }

// The en-passant square as the library should see it: only an empty square
// onto which the side to move can capture counts; any other is no en passant.
unsigned EnPassantFor(int ep, int side, uint64_t occupied, const unsigned* own, const unsigned char* ownPiece,
                      const unsigned* enemy, const unsigned char* enemyPiece) {
    if (ep == NoEpCode || ep / 8 != (side == 0 ? 5 : 2) || (occupied >> ep & 1)) return tb_NOSQUARE;
    int pushed = side == 0 ? ep - 8 : ep + 8;  // where the enemy pawn stands now
    bool enemyPawn = false, capturer = false;
    for (int i = 0; enemyPiece[i] != tb_NOPIECE; i++)
        enemyPawn = enemyPawn || (enemyPiece[i] == tb_PAWN && static_cast<int>(enemy[i]) == pushed);
    for (int i = 0; ownPiece[i] != tb_NOPIECE; i++) {
        int sq = static_cast<int>(own[i]);
        capturer = capturer ||
                   (ownPiece[i] == tb_PAWN && sq / 8 == pushed / 8 && (sq == pushed - 1 || sq == pushed + 1));
    }
    return enemyPawn && capturer ? static_cast<unsigned>(ep) : static_cast<unsigned>(tb_NOSQUARE);
}

// Decodes index and asks the library.
int ProbeLibrary(long long index, int side, const KitTable& table) {
    unsigned square[2][MaxTableMen + 1];
    unsigned char piece[2][MaxTableMen + 1];
    int men[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
        piece[s][men[s]++] = tb_KING;
        for (int type = 0; type < 5; type++)
            for (int k = 0; k < table.count[s][type]; k++)
                piece[s][men[s]++] = static_cast<unsigned char>(tb_PAWN + type);
        piece[s][men[s]] = tb_NOPIECE;
        square[s][men[s]] = tb_NOSQUARE;
    }
    // The last man is the lowest digit; the en-passant digit is the highest.
    uint64_t rest = static_cast<uint64_t>(index);
    uint64_t occupied = 0;
    for (int s = 1; s >= 0; s--)
        for (int i = men[s] - 1; i >= 0; i--) {
            unsigned sq = rest % 64;
            rest /= 64;
            bool pawnOnEdge = piece[s][i] == tb_PAWN && (sq < 8 || sq >= 56);
            if (pawnOnEdge || (occupied >> sq & 1)) return TbKitNoValue;
            occupied |= uint64_t(1) << sq;
            square[s][i] = sq;
        }
    unsigned ep = EnPassantFor(static_cast<int>(rest), side, occupied, square[side], piece[side],
                               square[side ^ 1], piece[side ^ 1]);
    unsigned info = tb_UNKNOWN, plies = 0;
    if (!tb_probe_hard(static_cast<unsigned>(side), ep, tb_NOCASTLE, square[0], square[1], piece[0], piece[1],
                       &info, &plies))
        return TbKitNoValue;
    if (info == tb_DRAW) return 0;
    if (info != tb_WMATE && info != tb_BMATE) return TbKitNoValue;
    bool sideWins = (info == tb_WMATE) == (side == 0);
    int moves = static_cast<int>(sideWins ? (plies + 1) / 2 : plies / 2);
    return sideWins ? 32767 - moves : -32766 + moves;
}

}  // namespace

void DropValueCache() {
    cacheSlots = nullptr;
    cacheCount = 0;
}

void TbKitSetCache(void* buffer, size_t bytes) {
    if (!tb_is_initialized() || bytes < sizeof(uint64_t)) return;
    cacheSlots = static_cast<uint64_t*>(buffer);
    cacheCount = bytes / sizeof(uint64_t);
    memset(cacheSlots, 0, cacheCount * sizeof(uint64_t));
    if (tbcache_is_on())
        tbcache_restart(bytes, 0);
    else
        tbcache_init(bytes, 0);
}

long long TbKitIndex(int table, int side, const int first[16], const int second[16], int ep, bool invert) {
    if (!TbKitTablePresent(table, side)) return -1;
    const KitTable& t = kitTables[table - 1];
    int flip = invert ? 56 : 0;
    if (ep != TbKitNoEnPassant && (ep < 0 || ep > 63)) return -1;
    long long index = ep == TbKitNoEnPassant ? NoEpCode : ep ^ flip;
    bool onBoard = true;
    auto add = [&](int sq) {
        onBoard = onBoard && sq >= 0 && sq <= 63;
        index = index * 64 + ((sq & 63) ^ flip);
    };
    const int* lists[2] = {first, second};
    for (int s = 0; s < 2; s++) {
        add(lists[s][15]);
        for (int type = 0; type < 5; type++)
            for (int k = 0; k < t.count[s][type]; k++) add(lists[s][3 * type + k]);
    }
    return onBoard ? index : -1;
}

int TbKitReadValue(long long index, int side, int table) {
    if (!TbKitTablePresent(table, side) || !cacheSlots) return TbKitNoValue;
    if (index < 0 || index >= IndexLimit(kitTables[table - 1])) return TbKitNoValue;
    uint64_t key = CacheKey(index, side, table);
    uint64_t* slot = CacheSlot(key);
    if (*slot >> 16 == key + 1) return static_cast<int16_t>(*slot & 0xFFFF);
    int value = ProbeLibrary(index, side, kitTables[table - 1]);
    if (value != TbKitNoValue) *slot = (key + 1) << 16 | static_cast<uint16_t>(value);
    return value;
}
