/*
 * Checks legal move generation by counting the leaves of the move tree for known positions, then
 * by comparing whole move lists with an installed stockfish. A count shows that something differs
 * but not which move, so the last test compares sets of move texts one ply deep. It collects
 * positions from random games, sends them to stockfish in one script and matches the answers to
 * the positions by order alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board_fixture.h"
#include "programs.h"
#include "random_games.h"

namespace {

TEST(Perft, PublishedCountsAtShallowDepth) {
    struct Case {
        const char* fen;
        int depth;
        uint64_t leaves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
    };
    for (const Case& c : cases) EXPECT_EQ(Perft(Fen(c.fen).get(), c.depth), c.leaves) << c.fen;
}

// A count that is never asked to stop counts the same; one stopped early
// returns what it had and leaves the position as it was.
TEST(Perft, AStopEndsTheCountEarly) {
    PositionPtr p = Fen(InitialFen);
    uint64_t key = p->HashKey;
    PerftStop never{[] { return false; }};
    EXPECT_EQ(Perft(p.get(), 5, never), 4865609u);
    EXPECT_FALSE(never.stopped);
    static int asked;
    // The lambda captures nothing, so the counter has to be static; setting it here keeps a
    // repeated run of the test from starting at the old count.
    asked = 0;
    PerftStop soon{[] { return ++asked == 3; }};
    uint64_t partial = Perft(p.get(), 6, soon);
    EXPECT_TRUE(soon.stopped);
    // Exactly 3 means the search stops asking once the answer was yes.
    EXPECT_EQ(asked, 3);
    EXPECT_GT(partial, 0u);
    // The bound is the full count at depth 6, so a smaller number proves the walk was cut short.
    EXPECT_LT(partial, 119060324u);
    EXPECT_EQ(p->HashKey, key);
    EXPECT_EQ(p->Ply, 0);
}

// Positions of the classic perft suite (EPD with ";D1 n ;D2 n ..." counts).
TEST(Perft, SuitePositionsToDepthThree) {
    FILE* f = fopen(KIV_SOURCE_DIR "/data/perftsuite.epd", "r");
    ASSERT_NE(f, nullptr) << "data/perftsuite.epd is missing";
    char line[512];
    int checked = 0;
    while (fgets(line, sizeof line, f)) {
        std::string text(line);
        size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        PositionPtr p = Fen(text.substr(0, semi).c_str());
        for (int depth = 1; depth <= 3; depth++) {
            // The blank after the number keeps ";D1 " from matching a tag such as ";D10 ".
            std::string tag = ";D" + std::to_string(depth) + " ";
            size_t at = text.find(tag);
            if (at == std::string::npos) break;
            uint64_t expected = std::stoull(text.substr(at + tag.size()));
            ASSERT_EQ(Perft(p.get(), depth), expected) << text;
        }
        checked++;
    }
    fclose(f);
    // Without this a file with no usable lines would pass, since the loop would compare nothing.
    EXPECT_GT(checked, 100);
}

// The legal move lists of random positions agree with stockfish's, move for move.
TEST(Perft, LegalMovesAgreeWithStockfish) {
    const std::string engine = InstalledProgram("stockfish");
    if (engine.empty()) GTEST_SKIP() << "stockfish not installed";

    std::vector<std::string> fens;
    std::vector<std::set<std::string>> ours;
    for (int game = 0; game < 40; game++)
        RandomGame(1000 + game, 80, [&](Position* p, int) {
            // Keeps only plies divisible by 7, such as 7 and 14, because neighbouring positions
            // have much the same moves.
            if (p->Ply % 7) return;
            std::string fen = PositionFen(p);
            int moves[MaxMoves];
            int count = GenLegal(p, moves);
            std::set<std::string> texts;
            for (int i = 0; i < count; i++) {
                std::string t = MoveToText(moves[i]);
                // Stockfish writes the promotion piece in lower case: 'Q' is 81, and 81 + 32 = 113
                // is 'q'.
                if (t.size() == 5) t[4] = char(t[4] + 32);
                texts.insert(t);
            }
            fens.push_back(fen);
            ours.push_back(texts);
        });

    // A file of this process's own: other test runs on the machine write theirs at the same time.
    std::string script = testing::TempDir() + "kiv_stockfish_in_" + std::to_string(getpid()) + ".txt";
    FILE* in = fopen(script.c_str(), "w");
    ASSERT_NE(in, nullptr);
    for (const std::string& fen : fens) fprintf(in, "position fen %s\ngo perft 1\n", fen.c_str());
    fprintf(in, "quit\n");
    fclose(in);
    FILE* out = popen((std::string(engine) + " < " + script).c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[256];
    size_t index = 0;
    std::set<std::string> theirs;
    while (fgets(line, sizeof line, out)) {
        std::string l(line);
        // This summary line closes the list of one position, so the set is compared and emptied
        // here for the next one.
        if (l.rfind("Nodes searched", 0) == 0) {
            ASSERT_LT(index, fens.size());
            EXPECT_EQ(theirs, ours[index]) << fens[index];
            theirs.clear();
            index++;
        } else if (size_t colon = l.find(": "); colon != std::string::npos && colon <= 5 && colon >= 4) {
            // The colon stands at 4 in "e2e4: 1" and at 5 in "e7e8q: 1"; other output lines are
            // passed over.
            theirs.insert(l.substr(0, colon));
        }
    }
    pclose(out);
    std::remove(script.c_str());
    // Catches an engine that ended early, which would leave the last positions uncompared.
    EXPECT_EQ(index, fens.size());
}

}  // namespace
