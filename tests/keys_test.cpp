#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/keys.h"
#include "board_fixture.h"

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

// A position has one key however it was reached: played from the start
// (as the keys stored in the book, learning and ECO databases were made), or
// set up from its FEN, en-passant field and all, and so has every position
// played on from it.
TEST(HashKeys, OnePositionOneKeyHoweverReached) {
    struct Case {
        const char* moves;  // from the initial position
        const char* fen;    // of the position they reach
        const char* more;   // moves played on from both
    };
    const Case cases[] = {
        // The en-passant square can be taken (exd6): the key holds its term.
        {"e4 e6 e5 d5", "rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "d4 c5 Nf3"},
        // No pawn can take on e3: the field is written, the move sets nothing.
        {"e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "c5 Nf3 d6"},
        {"e4 e5 Nf3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", "Nc6 Bb5"},
        {"d4 Nf6 d5 e5", "rnbqkb1r/pppp1ppp/5n2/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3", "dxe6 dxe6"},
        {"d4 Nf6 d5 e5 c4", "rnbqkb1r/pppp1ppp/5n2/3Pp3/2P5/8/PP2PPPP/RNBQKBNR b KQkq c3 0 3", "Bc5 e3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        PositionPtr played = Fen(InitialFen);
        PositionPtr setUp = Fen(c.fen);
        std::istringstream moves(c.moves), more(c.more);
        for (std::string m; moves >> m;) ASSERT_TRUE(Play(played.get(), {m.c_str()})) << m;
        EXPECT_EQ(setUp->EnPassant, played->EnPassant);
        EXPECT_EQ(setUp->HashKey, played->HashKey);
        for (std::string m; more >> m;) {
            ASSERT_TRUE(Play(played.get(), {m.c_str()})) << m;
            ASSERT_TRUE(Play(setUp.get(), {m.c_str()})) << m;
            EXPECT_EQ(setUp->HashKey, played->HashKey) << "after " << m;
        }
    }
}

}  // namespace
