// The transposition table: bounds, mate distances, replacement, ageing and
// the busy counts through which threads share work.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "search/transposition.h"

namespace {

// Keys of a 16-slot table: the high half picks the slot, the low half is
// the check word. Slots 2 and 3 form one bucket.
constexpr uint64_t Key(uint32_t slot, uint32_t check) { return (uint64_t(slot) << 32) | check; }

class TransTableTest : public testing::Test {
protected:
    void SetUp() override {
        table.Allocate(4);
        table.age = 5;
    }

    // A probe as a search node makes it: marking the slot it reserves when
    // the table is shared.
    int Probe(int depth, uint64_t key, bool exclusive = false, int ply = 0) {
        move = -1;
        threat = false;
        score = 0;
        return table.Probe(depth, key, ply, exclusive, &move, &threat, &score, &marked);
    }
    // A node that probes and goes on to search: it marks the entry it found.
    int Searcher(int depth, uint64_t key) {
        int result = Probe(depth, key);
        if (!marked) marked = table.Mark(depth, key);
        return result;
    }

    TransTable table;
    int move = 0, score = 0;
    bool threat = false, marked = false;
};

}  // namespace

TEST_F(TransTableTest, StoresBoundsMovesAndThreats) {
    table.Store(32, Key(2, 7), -100, 100, 0x1070C, 50, true, 0);
    EXPECT_EQ(Probe(32, Key(2, 7)), TransExact);
    EXPECT_EQ(score, 50);
    EXPECT_EQ(move, 0x1070C);
    EXPECT_TRUE(threat);
    table.Store(32, Key(2, 8), -100, 100, 0, -100, false, 0);
    EXPECT_EQ(Probe(32, Key(2, 8)), TransUpper);
    EXPECT_FALSE(threat);
    table.Store(32, Key(4, 9), -100, 100, 0, 100, false, 0);
    EXPECT_EQ(Probe(16, Key(4, 9)), TransLower);
    EXPECT_EQ(Probe(48, Key(4, 9)), TransShallow);
    EXPECT_EQ(table.Entries(), 16);
    EXPECT_EQ(table.Used(), 3);
}

TEST_F(TransTableTest, MissReservesASlotThatTheStoreReleases) {
    table.Share(true);
    EXPECT_EQ(Probe(32, Key(6, 1)), TransNone);
    EXPECT_TRUE(marked);
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransBusy);
    table.Store(32, Key(6, 1), -100, 100, 0, 10, false, 0);
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransExact);

    EXPECT_EQ(Probe(32, Key(8, 2)), TransNone);
    EXPECT_EQ(Searcher(32, Key(8, 2)), TransNone);  // a second searcher
    EXPECT_TRUE(marked);
    table.Store(32, Key(8, 2), -100, 100, 0, 10, false, 0);
    EXPECT_EQ(Probe(32, Key(8, 2), true), TransBusy);
    // Another depth is not busy.
    EXPECT_EQ(Probe(16, Key(8, 2), true), TransExact);
}

TEST_F(TransTableTest, MateScoresAreKeptAsDistanceFromTheEntry) {
    table.Store(32, Key(2, 3), -200000, 200000, 0, -199990, false, 4);
    EXPECT_EQ(Probe(32, Key(2, 3), false, 6), TransExact);
    EXPECT_EQ(score, -199988);
    table.Store(32, Key(4, 3), -200000, 200000, 0, 199990, false, 4);
    EXPECT_EQ(Probe(32, Key(4, 3), false, 6), TransExact);
    EXPECT_EQ(score, 199988);
}

TEST_F(TransTableTest, ReplacementPrefersTheSamePositionThenShallowThenStale) {
    table.Store(64, Key(2, 1), -100, 100, 0, 1, false, 0);
    table.Store(16, Key(2, 1), -100, 100, 0, 2, false, 0);  // shallower, same position
    EXPECT_EQ(Probe(64, Key(2, 1)), TransShallow);
    EXPECT_EQ(Probe(16, Key(2, 1)), TransExact);
    EXPECT_EQ(score, 2);

    table.Store(100, Key(2, 1), -100, 100, 0, 3, false, 0);
    table.Store(200, Key(3, 2), -100, 100, 0, 4, false, 0);  // takes the empty slot 3
    table.Store(50, Key(2, 3), -100, 100, 0, 5, false, 0);   // both deeper and current
    EXPECT_EQ(Probe(50, Key(2, 3)), TransNone);
    EXPECT_EQ(Probe(100, Key(2, 1)), TransExact);
    EXPECT_EQ(Probe(200, Key(3, 2)), TransExact);

    table.age = 6;  // a new search: both entries are stale now
    table.Store(50, Key(2, 3), -100, 100, 0, 5, false, 0);
    EXPECT_EQ(Probe(50, Key(2, 3)), TransExact);
    EXPECT_EQ(Probe(100, Key(2, 1)), TransNone);
}

TEST_F(TransTableTest, BusyCountStopsAtItsTopWithoutTouchingTheOtherBits) {
    table.Share(true);
    table.Store(32, Key(10, 1), -100, 100, 0x4184, -100, false, 0);
    for (int i = 0; i < 100; i++) EXPECT_EQ(Searcher(32, Key(10, 1)), TransUpper);
    EXPECT_FALSE(threat);
    EXPECT_EQ(move, 0x4184);
    EXPECT_EQ(Probe(32, Key(10, 1), true), TransBusy);
}

TEST_F(TransTableTest, ClearEmptiesEveryEntryAndKeepsTheSize) {
    table.Store(32, Key(2, 7), -100, 100, 0x1070C, 50, true, 0);
    table.Store(32, Key(9, 3), -100, 100, 0, 10, false, 0);
    EXPECT_EQ(table.Permill(), 2 * 1000 / 16);
    table.Clear();
    EXPECT_EQ(Probe(32, Key(2, 7)), TransNone);
    EXPECT_EQ(Probe(32, Key(9, 3), true), TransNone) << "nothing is left busy either";
    EXPECT_EQ(table.Entries(), 16);
    table.Clear();
    EXPECT_EQ(table.Used(), 0);
    EXPECT_EQ(table.Permill(), 0);
}

// Alone, a thread has nobody to share with: no node is ever busy, but a
// miss still takes its slot at its depth, as the store will want it.
TEST_F(TransTableTest, WithoutHelpersNothingIsBusy) {
    EXPECT_EQ(Probe(32, Key(6, 1)), TransNone);
    EXPECT_FALSE(marked);
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransNone);
    EXPECT_EQ(Probe(48, Key(6, 1), true), TransShallow);  // the reserved slot
    table.Store(32, Key(10, 1), -100, 100, 0, -100, false, 0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Searcher(32, Key(10, 1)), TransUpper);
    EXPECT_FALSE(marked);
    EXPECT_EQ(Probe(32, Key(10, 1), true), TransUpper);
    // Marks left from a search with helpers are not answered either.
    table.Share(true);
    EXPECT_EQ(Probe(32, Key(8, 2)), TransNone);
    table.Share(false);
    EXPECT_EQ(Probe(32, Key(8, 2), true), TransNone);
}

// A node that returns without storing (a table hit, a null-move cutoff, a
// recognizer) gives its mark back; the others' marks stay.
TEST_F(TransTableTest, ReleaseGivesBackOneMark) {
    table.Share(true);
    EXPECT_EQ(Probe(32, Key(6, 1)), TransNone);  // reserved
    EXPECT_EQ(Searcher(32, Key(6, 1)), TransNone);  // a second searcher
    EXPECT_TRUE(marked);
    table.Unmark(32, Key(6, 1));
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransBusy);
    table.Unmark(32, Key(6, 1));
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransNone);
    EXPECT_FALSE(marked);  // the probe of a found entry marks nothing itself
    EXPECT_TRUE(table.Mark(32, Key(6, 1)));
    EXPECT_FALSE(table.Mark(16, Key(6, 1)));  // only a deeper entry
    table.Unmark(32, Key(6, 1));
    table.Unmark(32, Key(6, 1));  // nothing left to give back: stays at zero
    EXPECT_EQ(Probe(32, Key(6, 1), true), TransNone);

    // The partner slot of a bucket, and other depths, are found too.
    table.Store(32, Key(2, 7), -100, 100, 0, 50, false, 0);
    EXPECT_EQ(Probe(32, Key(2, 8)), TransNone);  // reserves slot 3
    EXPECT_EQ(Probe(32, Key(2, 8), true), TransBusy);
    table.Unmark(16, Key(2, 8));  // not the marked depth: no change
    EXPECT_EQ(Probe(32, Key(2, 8), true), TransBusy);
    table.Unmark(32, Key(2, 8));
    EXPECT_EQ(Probe(32, Key(2, 8), true), TransNone);
}

// The next iteration searches nodes whose entries the last one left one
// ply shallower: a searcher takes such an entry for its own depth, so that
// the others are kept out of it as from a node new to the table.
TEST_F(TransTableTest, ASearcherTakesOverAShallowerEntryOfItsPosition) {
    table.Store(32, Key(6, 1), -100, 100, 0x1070C, 50, false, 0);
    EXPECT_EQ(Searcher(48, Key(6, 1)), TransShallow);
    EXPECT_FALSE(marked);
    EXPECT_EQ(Probe(32, Key(6, 1)), TransExact) << "alone, a thread leaves the entry as it is";

    table.Share(true);
    EXPECT_EQ(Searcher(48, Key(6, 1)), TransShallow);
    EXPECT_TRUE(marked);
    EXPECT_EQ(Probe(48, Key(6, 1), true), TransBusy);
    EXPECT_EQ(Probe(48, Key(6, 1)), TransNone);
    EXPECT_EQ(move, 0x1070C) << "the move stays for the others to search first";
    EXPECT_EQ(Probe(32, Key(6, 1)), TransNone) << "the shallower bound is given up";
    table.Store(48, Key(6, 1), -100, 100, 0x1070C, 60, false, 0);
    EXPECT_EQ(Probe(48, Key(6, 1), true), TransExact);
    EXPECT_EQ(score, 60);

    // A searcher that returns without storing gives its mark back.
    EXPECT_EQ(Searcher(64, Key(6, 1)), TransShallow);
    table.Unmark(64, Key(6, 1));
    EXPECT_EQ(Probe(64, Key(6, 1), true), TransNone);
}

// Eight threads mark and release the same entries at once, as searchers of
// one node do: no count is lost, so every entry ends unmarked, and the
// entries keep their results.
TEST_F(TransTableTest, EightThreadsMarkAndReleaseWithoutLosingCountsThread) {
    table.Share(true);
    const uint64_t keys[4] = {Key(0, 11), Key(4, 12), Key(8, 13), Key(12, 14)};
    for (int k = 0; k < 4; k++) table.Store(32, keys[k], -100, 100, 0x1070C + k, 10 * k, false, 0);
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; i++) {
                uint64_t key = keys[(i + t) % 4];
                int m = 0, sc = 0;
                bool th = false, mk = false;
                if (table.Probe(32, key, 0, false, &m, &th, &sc, &mk) != TransExact || mk || !table.Mark(32, key) ||
                    m != 0x1070C + (i + t) % 4)
                    wrong[t]++;
                table.Unmark(32, key);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 8; t++) EXPECT_EQ(wrong[t], 0) << "thread " << t;
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(Probe(32, keys[k], true), TransExact);
        EXPECT_EQ(score, 10 * k);
    }
}
