#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../records_testing.h"
#include "book/bookbuild.h"
#include "book/bookrecord.h"

namespace {

const std::string BookupScript = "bookup big.pgn\nquit\n";

// Starts kiv in dir on the bookup script, waits until its output shows
// marker, lets it run delayMs longer and kills it. True when it was still
// running at the kill.
bool KillBookupAt(const std::string& dir, const std::string& marker, int delayMs) {
    KivSession kiv({.dir = dir});
    kiv.Send(BookupScript);
    kiv.WaitFor(marker, 120000);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return kiv.Kill();
}

class BookupKillTest : public ScratchDirTest {};

TEST_F(BookupKillTest, AKilledBuildLeavesThePreviousBookAsItWas) {
    WriteFirstMoveEco("eco.txt");
    CaptureOutput([this] { BuildEcoDatabase(databases.eco, "eco.txt"); });

    PlayedGame first = RandomPgnGame(1, 30, "1-0");
    WriteFile("old.pgn", first.pgn);
    CaptureOutput([this] { BuildBook(databases, "old.pgn", 0); });
    const std::string previous = ReadFile("Book.db");
    ASSERT_FALSE(previous.empty());

    std::string big = first.pgn;
    for (uint64_t seed = 2; seed <= GamesPerMerge + 2000; seed++) big += RandomPgnGame(seed, 30, "0-1").pgn;
    WriteFile("big.pgn", big);

    struct Moment {
        const char* marker;
        int delayMs;
    } moments[] = {{"Parsing PGN file", 0}, {"Parsing PGN file", 150}, {"....", 100}, {"(7000)", 0}, {"(7000)", 20}};
    for (const Moment& m : moments) {
        ASSERT_TRUE(KillBookupAt(Dir(), m.marker, m.delayMs)) << m.marker << " + " << m.delayMs << " ms: the build ended first";
        EXPECT_EQ(ReadFile("Book.db"), previous) << m.marker << " + " << m.delayMs << " ms";
        BookRecord record{};
        EXPECT_TRUE(BookLookup(databases.book, KeyAfter(first.prefixes[0]), &record));
        EXPECT_EQ(record.wins, 1);
        // Other processes write the book: the next lookup reads the file anew.
        ReleaseDatabase(databases.book);
    }

    // An uninterrupted build replaces the book, stale side file and all.
    int status = -1;
    RunScript(BookupScript, &status, {.dir = Dir(), .scriptTimeoutMs = 120000});
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(FileExists("Book.db.new"));
    BookRecord record{};
    ASSERT_TRUE(BookLookup(databases.book, KeyAfter(first.prefixes[0]), &record));
    EXPECT_EQ(record.wins, 2);
}

}  // namespace
