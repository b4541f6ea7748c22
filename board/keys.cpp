/*
 * Random64 sums three rotated words of a 27-word ring per draw, and InitHashKeys fills the tables
 * from that single sequence, so an added draw or a changed loop order alters the keys that follow.
 */
#include "board/keys.h"

uint64_t PieceKey[2][8][64];
uint64_t EnPassantKey[64];
uint64_t CastleKey[16];
uint64_t SideKey;

namespace {

uint64_t RandomState[27];
int i0, i1, i2;

constexpr uint64_t Rotl(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

}  // namespace

void SeedRandom(uint64_t seed) {
    uint64_t s = seed;
    for (auto& word : RandomState) {
        word = s;
        s = Rotl(s, 5) + 97;
    }
    i0 = 0;
    i1 = 10;
    i2 = 21;
    for (int k = 0; k < 50000; k++) Random64();
}

uint64_t Random64() {
    uint64_t r = Rotl(RandomState[i0], 5) + Rotl(RandomState[i1], 3) + Rotl(RandomState[i2], 53);
    RandomState[i0] = r;
    // The indices step together and wrap from 0 to 26, so their spacing in the ring stays fixed.
    if (--i0 < 0) i0 = 26;
    if (--i1 < 0) i1 = 26;
    if (--i2 < 0) i2 = 26;
    return r;
}

void InitHashKeys() {
    SeedRandom(0);
    for (auto& side : PieceKey)
        for (auto& type : side)
            for (auto& key : type) key = Random64();
    for (auto& key : EnPassantKey) key = Random64();
    for (auto& key : CastleKey) key = Random64();
    SideKey = Random64();
}
