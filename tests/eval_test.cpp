#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "eval/caches.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "eval_fixtures.h"
#include "base/output.h"
#include "random_games.h"
#include "tests/build_kind.h"

namespace {

constexpr const char* Initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Caches at the program's default sizes, and an evaluation with them.
class Evaluation : public testing::Test {
protected:
    void SetUp() override {
        verbosity = 0;
        caches.AllocatePawnHash(15);
        caches.AllocateEvalCache(15);
    }
    EvalCaches caches;
    Evaluator e{.caches = &caches};
};

TEST_F(Evaluation, InitialPositionIsZeroThenAnsweredFromTheCache) {
    PositionPtr p = MakePosition(Initial);
    GamePhase(p.get(), &e);
    const int probes = caches.evaluations.probes, hits = caches.evaluations.hits;
    EXPECT_EQ(Evaluate(p.get(), e), 0);
    EXPECT_EQ(caches.evaluations.hits, hits);
    EXPECT_EQ(Evaluate(p.get(), e), 0);
    EXPECT_EQ(caches.evaluations.hits, hits + 1);
    EXPECT_EQ(caches.evaluations.probes, probes + 2);
}

TEST_F(Evaluation, WholeValuesOfSmallPositions) {
    struct Case {
        const char* fen;
        int value;
    };
    // King and rook against king: material 5500; the rook on a1 has 10
    // squares (+30) and an open file (+100); the kings' centre-table values
    // cancel; 5630 rounds to 5632.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 5632},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", 5632},
        {"r3k3/8/8/8/8/8/8/4K3 b - -", -5632},
    };
    for (const Case& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        GamePhase(p.get(), &e);
        EXPECT_EQ(Evaluate(p.get(), e), c.value) << c.fen;
        EXPECT_EQ(EvaluateWithoutCaches(p.get(), e), c.value) << c.fen;
    }
}

TEST_F(Evaluation, Granularity) {
    const int raw[][2] = {{8, 0}, {9, 16}, {-10, -16}, {-8, -16}, {-9, -16}, {7, 0}, {0, 0}, {24, 16}, {25, 32}};
    for (const auto& r : raw) EXPECT_EQ(RoundToGrain(r[0]), r[1]) << r[0];
}

TEST_F(Evaluation, OppositeBishopsScaleTheSum) {
    struct Case {
        const char* fen;
        int scaled;  // of a raw -7
    };
    const Case cases[] = {
        {"4k3/p1b5/8/8/8/8/P1B5/4K3 w - -", -5},    // c2 light, c7 dark
        {"4k3/p2b4/8/8/8/8/P1B5/4K3 w - -", -7},    // both light
        {"4k3/p1b5/8/8/8/8/P1B5/4K1N1 w - -", -7},  // a knight as well
        {"4k3/p1b5/8/8/8/8/2B5/2B1K3 w - -", -5},   // both colours count as light
        {"4k3/p2b4/8/8/8/8/2B5/2B1K3 w - -", -7},
        {"4k3/p1b5/8/8/8/8/8/4K3 w - -", -7},       // one side without a bishop
    };
    for (const Case& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        EXPECT_EQ(ScaleOppositeBishops(p.get(), -7), c.scaled) << c.fen;
    }
    PositionPtr p = MakePosition(cases[0].fen);
    EXPECT_EQ(ScaleOppositeBishops(p.get(), 9), 7);  // toward zero
}

TEST_F(Evaluation, PositionalMarginAdapts) {
    const int steps[][3] = {
        {2000, 3000, 3000}, {2000, 2050, 2100}, {2000, 500, 2000}, {1000, 500, 1031}, {2000, 2100, 2100},
    };
    for (const auto& s : steps) {
        e.positionalMargin = s[0];
        AdaptPositionalMargin(e, s[1]);
        EXPECT_EQ(e.positionalMargin, s[2]) << s[0] << " " << s[1];
    }
    // An evaluation adapts it to its own deviation from the material
    // balance (King and rook: 130 at most, so the margin drifts); a cache hit
    // leaves it alone.
    PositionPtr p = MakePosition("4k3/8/8/8/8/8/8/R3K3 w - -");
    GamePhase(p.get(), &e);
    EXPECT_EQ(e.positionalMargin, 2000);
    e.positionalMargin = 1000;
    Evaluate(p.get(), e);
    EXPECT_EQ(e.positionalMargin, (31 * 1000 + 2000) >> 5);
    e.positionalMargin = 77;
    EvaluateWithoutCaches(p.get(), e);
    EXPECT_EQ(e.positionalMargin, 77 + 100);  // deviation 130 within 100 above the margin
    e.positionalMargin = 1234;
    Evaluate(p.get(), e);  // a hit
    EXPECT_EQ(e.positionalMargin, 1234);
}

TEST_F(Evaluation, GamePhaseNamesThePhase) {
    struct Case {
        const char* fen;
        const char* line;
    };
    const Case cases[] = {
        {Initial, "GamePhase: Opening\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", "GamePhase: Opening\n"},  // undeveloped
        {"r2qk2r/pppppppp/2n2n2/2b2b2/2B2B2/2N2N2/PPPPPPPP/R2QK2R w - -", "GamePhase: Middlegame\n"},
        {"r2qk2r/pppppppp/2n2n2/2b2b2/2B2B2/2N2N2/PPPPPPPP/R2QK2R w KQkq -", "GamePhase: Opening\n"},
        // Below 38 pawns of pieces: middlegame whatever else.
        {"rn2k2r/8/8/8/8/8/8/RN2K2R w KQkq -", "GamePhase: Middlegame\n"},
    };
    verbosity = 9;
    for (const Case& c : cases) {
        PositionPtr p = MakePosition(c.fen);
        testing::internal::CaptureStdout();
        GamePhase(p.get(), &e);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.fen;
    }
    verbosity = 0;
}

TEST_F(Evaluation, GamePhaseFillsPawnSquareValues) {
    constexpr int B4 = 25, E4 = 28, B5 = 33, E5 = 36, D2 = 11, E2 = 12, D7 = 51, E7 = 52, H3 = 23;
    // Kings on opposite wings, no castling rights, enough material.
    PositionPtr p = MakePosition("r2q2k1/8/8/1p6/1P6/8/8/1K1Q3R w - -");
    GamePhase(p.get(), &e);
    EXPECT_EQ(e.pawnSquare[White][B4], 0 * 2 + 20);
    EXPECT_EQ(e.pawnSquare[Black][B5], 0 * 2 + 20);
    EXPECT_EQ(e.pawnSquare[White][E4], 15 * 2);  // file index 3 from the h-file side
    EXPECT_EQ(e.pawnSquare[Black][E5], 15 * 2);
    EXPECT_EQ(e.pawnSquare[White][D2], -160);
    EXPECT_EQ(e.pawnSquare[Black][E7], -160);
    EXPECT_EQ(e.pawnSquare[White][0], 0);
    // Castling rights left: the uncastled table.
    p = MakePosition(Initial);
    GamePhase(p.get(), &e);
    EXPECT_EQ(e.pawnSquare[White][E4], 10 * 2);
    EXPECT_EQ(e.pawnSquare[White][H3], -50);
    EXPECT_EQ(e.pawnSquare[White][E2], -160);
    EXPECT_EQ(e.pawnSquare[Black][D7], -160);
    EXPECT_EQ(e.pawnSquare[Black][E5], 10 * 2);
    // The opponent short of material: the endgame table, whatever the rights.
    p = MakePosition("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    GamePhase(p.get(), &e);
    EXPECT_EQ(e.pawnSquare[White][E4], 10 * 2);
    EXPECT_EQ(e.pawnSquare[White][H3], 10);
}

// Caches on and bypassed give the same value on every position of long
// random walks, for a two-slot cache (every store replaces, so a slot is
// mostly asked for keys it does not hold) and a roomy one.
TEST_F(Evaluation, CachesAreTransparent) {
    for (int bits : {1, 12}) {
        caches.AllocateEvalCache(bits);
        caches.AllocatePawnHash(bits);
        PositionPtr root = MakePosition(Initial);
        GamePhase(root.get(), &e);
        caches.evaluations.hits = 0;
        caches.pawns.hits = 0;
        int checked = 0, wrong = 0;
        std::string firstWrong;
        for (uint64_t seed = 1; seed <= 40; seed++) {
            RandomGame(seed, 200, [&](Position* p, int) {
                const int expected = EvaluateWithoutCaches(p, e);
                for (int twice = 0; twice < 2; twice++)
                    if (Evaluate(p, e) != expected && !wrong++) firstWrong = FenOf(p);
                checked++;
            });
        }
        EXPECT_EQ(wrong, 0) << "bits " << bits << ", first at " << firstWrong;
        EXPECT_GT(checked, 4000);
        EXPECT_GE(caches.evaluations.hits, checked) << bits;
        EXPECT_GT(caches.pawns.hits, checked / 2) << bits;
    }
}

// Of a larger table each cache uses 2^15 slots (the evaluation cache 2^15 a
// thread): two positions whose slot numbers differ only above the fifteenth
// bit share a slot and replace each other.
TEST_F(Evaluation, ALargeCacheIsUsedIn32768Slots) {
    struct Case {
        const char* name;
        int (EvalCaches::*allocate)(int bits);
        uint64_t (*key)(const Position* p);
        void (*look)(const Position* p, Evaluator& e);
        Counter* hits;
    };
    const Case cases[] = {
        {"evaluation cache", &EvalCaches::AllocateEvalCache, [](const Position* p) { return p->HashKey; },
         [](const Position* p, Evaluator& e) { Evaluate(p, e); }, &caches.evaluations.hits},
        {"pawn hash", &EvalCaches::AllocatePawnHash, [](const Position* p) { return p->PawnKey; },
         [](const Position* p, Evaluator& e) {
             PawnInfo info;
             PawnStructure(p, e, &info);
         },
         &caches.pawns.hits},
    };
    for (const Case& c : cases) {
        (caches.*c.allocate)(18);
        // Slot number in the whole table and position, by slot number in the used part.
        std::map<uint64_t, std::pair<uint64_t, std::string>> seen;
        std::string a, b;
        for (uint64_t seed = 1; seed <= 200 && b.empty(); seed++)
            RandomGame(seed, 100, [&](Position* p, int) {
                const uint64_t slot = (c.key(p) >> 32) & ((1 << 18) - 1);
                auto [it, fresh] = seen.try_emplace(slot & 0x7fff, slot, FenOf(p));
                if (!fresh && it->second.first != slot && b.empty()) {
                    a = it->second.second;
                    b = FenOf(p);
                }
            });
        ASSERT_FALSE(b.empty()) << c.name << ": no two positions share a slot of the used part";
        PositionPtr pa = MakePosition(a), pb = MakePosition(b);
        GamePhase(pa.get(), &e);
        c.look(pa.get(), e);
        c.look(pb.get(), e);
        const long long hits = *c.hits;
        c.look(pa.get(), e);
        EXPECT_EQ(*c.hits, hits) << c.name;
    }
}

// An entry is returned only for the key it was stored for: two positions
// sharing the slot of a two-slot cache miss each other.
TEST_F(Evaluation, CacheEntryIsNeverReturnedForAnotherKey) {
    caches.AllocateEvalCache(1);
    PositionPtr a = MakePosition("4k3/8/8/8/8/8/8/R3K3 w - -");
    GamePhase(a.get(), &e);
    PositionPtr b;
    const char* others[] = {"4k3/8/8/8/8/8/8/Q3K3 w - -", "4k3/8/8/8/8/8/8/N3K3 w - -",
                            "4k3/8/8/8/8/8/8/B3K3 w - -", "4k3/8/8/8/8/8/8/1R2K3 w - -"};
    for (const char* fen : others) {
        b = MakePosition(fen);
        if (((b->HashKey ^ a->HashKey) >> 32 & 1) == 0) break;
    }
    ASSERT_EQ((b->HashKey ^ a->HashKey) >> 32 & 1, 0u) << "no position shares the slot";
    const int valueA = Evaluate(a.get(), e);
    const int hits = caches.evaluations.hits;
    EXPECT_EQ(Evaluate(b.get(), e), EvaluateWithoutCaches(b.get(), e));
    EXPECT_EQ(caches.evaluations.hits, hits);
    EXPECT_EQ(Evaluate(a.get(), e), valueA);  // b replaced a: a miss again
    EXPECT_EQ(caches.evaluations.hits, hits);
}

// GamePhase empties the cache by the score marker alone; a slot that still
// holds the position's check word is a miss, and the marker never comes out.
TEST_F(Evaluation, EmptiedSlotIsAMissEvenWithItsCheckWord) {
    PositionPtr p = MakePosition("4k3/8/8/8/8/8/8/R3K3 w - -");
    GamePhase(p.get(), &e);
    const int value = Evaluate(p.get(), e);
    GamePhase(p.get(), &e);
    const int hits = caches.evaluations.hits;
    EXPECT_EQ(Evaluate(p.get(), e), value);
    EXPECT_EQ(caches.evaluations.hits, hits);
    EXPECT_EQ(Evaluate(p.get(), e), value);
    EXPECT_EQ(caches.evaluations.hits, hits + 1);
}

// Under an address-space limit about 64 MB above what the process uses,
// asks for an 8 GB cache; exits with 0 when a smaller table was taken and
// the message says so.
[[noreturn]] void AllocateUnderLimit() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
    const rlimit address{limit, limit};
    setrlimit(RLIMIT_AS, &address);
    verbosity = 9;
    testing::internal::CaptureStdout();
    EvalCaches caches;
    const int bits = caches.AllocateEvalCache(30);
    const std::string said = testing::internal::GetCapturedStdout();
    std::fprintf(stderr, "bits %d: %s", bits, said.c_str());
    const bool smaller = bits >= 18 && bits <= 23;
    const bool told = said.find("Not enough memory for the evaluation cache with 2^30 entries; using ") == 0;
    std::exit(smaller && told ? 0 : 1);
}

// Not enough memory: the cache halves its size until it fits and says so.
TEST_F(Evaluation, CacheAllocationFallsBackToASmallerTable) {
    if (SanitizedBuild) GTEST_SKIP() << "sanitizers reserve the address space the limit would cut";
    EXPECT_EXIT(AllocateUnderLimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
