// Helpers for the tests of game records and the book: a scratch working
// directory per test, files in it, and database handles of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/bookprobe.h"
#include "book/learning.h"
#include "frontend/engine.h"
#include "records/eco.h"
#include "records/pgnread.h"
#include "random_games.h"

// Runs each test in a fresh temporary working directory, with handles of
// its databases that no earlier test opened.
class ScratchDirTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPgnReader();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        char pattern[] = "/tmp/kiv_records_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(home_.c_str()), 0);
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    const std::string& Dir() const { return dir_; }

    // The handles of the databases of the test's directory.
    Databases databases;

private:
    std::string home_, dir_;
};

inline void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool FileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// Damages a B-tree database file the way a bad sector might: the topmost
// item of its first leaf page is given a length that runs past the end of
// the page. The library's verifier itself crashes on such a file.
inline void DamageLeafPage(const std::string& name) {
    std::string data = ReadFile(name);
    auto word = [&](size_t at) { return unsigned(uint8_t(data[at])) | unsigned(uint8_t(data[at + 1])) << 8; };
    ASSERT_GE(data.size(), 24u) << name;
    unsigned pageSize = word(20) | word(22) << 16;
    ASSERT_GE(pageSize, 512u) << name;
    for (size_t page = pageSize; page + pageSize <= data.size(); page += pageSize) {
        unsigned entries = word(page + 20);
        const unsigned LeafPage = 5;
        if (uint8_t(data[page + 25]) != LeafPage || entries == 0) continue;
        unsigned top = 0;
        for (unsigned i = 0; i < entries; i++) top = std::max(top, word(page + 26 + 2 * i));
        ASSERT_LT(top, pageSize) << name;
        unsigned length = pageSize - top;
        data[page + top] = char(length & 0xFF);
        data[page + top + 1] = char(length >> 8);
        WriteFile(name, data);
        return;
    }
    FAIL() << name << " has no leaf page";
}

// Writes an ECO text that classifies every first move, so that each game of
// a book build stores its first 21 positions.
inline void WriteFirstMoveEco(const char* name) {
    Position* start = NewPosition(InitialFen);
    int moves[MaxMoves];
    int count = GenLegal(start, moves);
    std::string eco;
    for (int i = 0; i < count; i++) eco += std::string("ECO A00 First\n1. ") + MoveToSAN(start, moves[i]) + "\n";
    FreePosition(start);
    WriteFile(name, eco);
}

// Plays space-separated SAN moves on p; fails the test on an illegal one.
inline void PlaySan(Position* p, const std::string& moves) {
    std::istringstream words(moves);
    std::string word;
    while (words >> word) {
        int move = ParseSAN(word.c_str(), p);
        ASSERT_NE(move, 0) << word;
        MakeMove(p, move);
    }
}

// The key of the position the moves reach from the initial position.
inline uint64_t KeyAfter(const std::string& moves, const char* fen = InitialFen) {
    Position* p = NewPosition(fen);
    PlaySan(p, moves);
    uint64_t key = p->HashKey;
    FreePosition(p);
    return key;
}

// The text with the values of the Date and Time tags replaced by "?".
inline std::string WithoutClock(std::string text) {
    for (const char* tag : {"[Date \"", "[Time \""}) {
        size_t at = text.find(tag);
        if (at == std::string::npos) continue;
        size_t end = text.find('"', at + 7);
        text.replace(at + 7, end - at - 7, "?");
    }
    return text;
}

// Runs f with standard output captured and returns what it printed.
template <typename F>
std::string CaptureOutput(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A PGN game: the tag lines, an empty line, the move text.
inline std::string Game(const std::string& tags, const std::string& moves) { return tags + "\n" + moves + "\n\n"; }

// A random game as PGN, and its moves up to each ply (for KeyAfter).
struct PlayedGame {
    std::string pgn;
    std::vector<std::string> prefixes;
};

inline PlayedGame RandomPgnGame(uint64_t seed, int plies, const char* result) {
    PlayedGame game;
    std::string moves, numbered;
    int ply = 0;
    RandomGame(seed, plies, [&](Position* p, int move) {
        UnmakeMove(p, move);
        std::string san = MoveToSAN(p, move);
        MakeMove(p, move);
        if (ply % 2 == 0) numbered += std::to_string(ply / 2 + 1) + ". ";
        numbered += san + " ";
        moves += san + " ";
        game.prefixes.push_back(moves);
        ply++;
    });
    game.pgn = Game(std::string("[Result \"") + result + "\"]\n", numbered + result);
    return game;
}

