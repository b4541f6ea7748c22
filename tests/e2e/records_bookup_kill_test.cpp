#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../records_testing.h"
#include "board/movegen.h"
#include "book/bookbuild.h"
#include "book/bookrecord.h"

namespace {

// Starts kiv on script.txt, waits until its output shows marker, lets it run
// delayMs longer and kills it. True when it was still running at the kill.
bool KillBookupAt(const std::string& marker, int delayMs) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        int input = open("script.txt", O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execl(KIV_BINARY, KIV_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    while (output.find(marker) == std::string::npos) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, got);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class BookupKillTest : public ScratchDirTest {};

TEST_F(BookupKillTest, AKilledBuildLeavesThePreviousBookAsItWas) {
    // Every first move is classified, so each game stores its first 21 positions.
    Position* start = NewPosition(InitialFen);
    int moves[MaxMoves];
    int count = GenLegal(start, moves);
    std::string eco;
    for (int i = 0; i < count; i++) eco += std::string("ECO A00 First\n1. ") + MoveToSAN(start, moves[i]) + "\n";
    FreePosition(start);
    WriteFile("eco.txt", eco);
    CaptureOutput([] { BuildEcoDatabase("eco.txt"); });

    PlayedGame first = RandomPgnGame(1, 30, "1-0");
    WriteFile("old.pgn", first.pgn);
    CaptureOutput([] { BuildBook("old.pgn", 0); });
    ReleaseRecordDatabases();
    const std::string previous = ReadFile("Book.db");
    ASSERT_FALSE(previous.empty());

    std::string big = first.pgn;
    for (uint64_t seed = 2; seed <= GamesPerMerge + 2000; seed++) big += RandomPgnGame(seed, 30, "0-1").pgn;
    WriteFile("big.pgn", big);
    WriteFile("script.txt", "bookup big.pgn\nquit\n");

    struct Moment {
        const char* marker;
        int delayMs;
    } moments[] = {{"Parsing PGN file", 0}, {"Parsing PGN file", 150}, {"....", 100}, {"(7000)", 0}, {"(7000)", 20}};
    for (const Moment& m : moments) {
        ASSERT_TRUE(KillBookupAt(m.marker, m.delayMs)) << m.marker << " + " << m.delayMs << " ms: the build ended first";
        EXPECT_EQ(ReadFile("Book.db"), previous) << m.marker << " + " << m.delayMs << " ms";
        BookRecord record{};
        EXPECT_TRUE(BookLookup(KeyAfter(first.prefixes[0]), &record));
        EXPECT_EQ(record.wins, 1);
        ReleaseRecordDatabases();
    }

    // An uninterrupted build replaces the book, stale side file and all.
    std::string command = std::string("'") + KIV_BINARY + "' < script.txt > out.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_FALSE(FileExists("Book.db.new"));
    BookRecord record{};
    ASSERT_TRUE(BookLookup(KeyAfter(first.prefixes[0]), &record));
    EXPECT_EQ(record.wins, 2);
}

}  // namespace
