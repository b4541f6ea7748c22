#include <gtest/gtest.h>

#include "board/keys.h"

namespace {

// The key tables are a file format: stored books and ECO databases hold keys
// drawn from them, so these figures must never change.
TEST(HashKeys, AreBitIdenticalToTheFixedSeedFigures) {
    InitHashKeys();
    EXPECT_EQ(PieceKey[0][0][0], 0x16939BEC04D38A01ull);
    EXPECT_EQ(PieceKey[0][1][12], 0x4D20472F32144772ull);  // White pawn on e2
    EXPECT_EQ(SideKey, 0x5FCF412E1A68B2CFull);
    uint64_t again = PieceKey[1][6][60];
    InitHashKeys();
    EXPECT_EQ(PieceKey[1][6][60], again);
}

// A second, independent model of the generator pins down its arithmetic,
// including the first draw from the freshly seeded state.
TEST(HashKeys, GeneratorMatchesTheLaggedAdditionModel) {
    auto rotl = [](uint64_t x, int n) { return (x << n) | (x >> (64 - n)); };
    uint64_t state[27];
    uint64_t s = 0;
    for (auto& w : state) w = s, s = rotl(s, 5) + 97;
    EXPECT_EQ(state[1], 0x61u);
    EXPECT_EQ(state[2], 0xC81u);
    EXPECT_EQ(state[3], 0x19081u);
    int i0 = 0, i1 = 10, i2 = 21;
    auto draw = [&] {
        uint64_t r = rotl(state[i0], 5) + rotl(state[i1], 3) + rotl(state[i2], 53);
        state[i0] = r;
        i0 = i0 ? i0 - 1 : 26;
        i1 = i1 ? i1 - 1 : 26;
        i2 = i2 ? i2 - 1 : 26;
        return r;
    };
    EXPECT_EQ(draw(), 0x318C63198E739CCEull);
    for (int k = 1; k < 50000; k++) draw();
    SeedRandom(0);
    for (int k = 0; k < 100; k++) ASSERT_EQ(Random64(), draw());
    InitHashKeys();
}

}  // namespace
