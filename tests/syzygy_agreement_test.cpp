// The Syzygy probes against oracles nobody here wrote: Debian's Gaviota
// tables (distance to mate) on every position of three men, and Stockfish
// reading the same Syzygy files on random positions of four.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"
#include "tests/syzygy_tables.h"
#include "tests/programs.h"
#include "tests/tablebase_tables.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

class SyzygyAgreement : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        LoadSyzygy(ShippedSyzygyDirectory());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(SyzygyLargest(), 4);
    }
    void TearDown() override { LoadSyzygy(""); }
};

// Every legal placement of king and piece against a bare king, the piece on
// either side, either side to move: the Syzygy outcome and the sign of its
// distance to zeroing are those of the Gaviota distance to mate.
TEST_F(SyzygyAgreement, ThreeMenAgreeWithGaviotaEverywhere) {
    SKIP_WITHOUT_TABLES();
    testing::internal::CaptureStdout();
    TbInitialize(TableDirectory(4).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(tbMaxMen, 3);
    TableCounts counts;
    for (char piece : {'Q', 'R', 'P'}) {
        long positions = 0, wins = 0, draws = 0, losses = 0, disagreements = 0;
        for (int strong = 0; strong < 2; strong++)
            for (int king = 0; king < 64; king++)
                for (int man = 0; man < 64; man++)
                    for (int bare = 0; bare < 64; bare++) {
                        if (man == king || bare == king || bare == man) continue;
                        if (piece == 'P' && (man < 8 || man >= 56)) continue;
                        std::vector<Man> men = {{'K', king}, {piece, man}, {'k', bare}};
                        if (strong) men = MirroredMen(men);
                        for (int side = 0; side < 2; side++) {
                            Position* p = NewPosition(MenFen(men, side).c_str());
                            if (!InCheck(p, side ^ 1)) {
                                positions++;
                                int dtm = 0, wdl = 99, dtz = 99;
                                bool gaviota = TbProbe(p, &dtm, 0, counts) == 1;
                                // The distance (a root probe, slower) on the colours as
                                // named, and on both for the pawn, whose way depends on them.
                                bool syzygy = ProbeSyzygyWdl(p, &wdl);
                                if (!strong || piece == 'P')
                                    syzygy = syzygy && ProbeSyzygyDtz(p, &dtz);
                                else
                                    dtz = dtm;
                                // Positions of three men are never cursed or blessed.
                                int outcome = Sign(wdl) * (wdl == WdlWin || wdl == WdlLoss);
                                if (!gaviota || !syzygy || outcome != Sign(dtm) || Sign(dtz) != Sign(dtm) ||
                                    wdl == WdlCursedWin || wdl == WdlBlessedLoss) {
                                    if (++disagreements <= 5)
                                        ADD_FAILURE() << MenFen(men, side) << ": Gaviota " << dtm << ", WDL " << wdl
                                                      << ", DTZ " << dtz;
                                }
                                (dtm > 0 ? wins : dtm < 0 ? losses : draws)++;
                            }
                            FreePosition(p);
                        }
                    }
        EXPECT_EQ(disagreements, 0) << piece;
        // Each kind of result is there to disagree on.
        EXPECT_GT(wins, 1000) << piece;
        EXPECT_GT(losses, 1000) << piece;
        EXPECT_GT(draws, piece == 'P' ? 1000 : 10) << piece;
        RecordProperty(std::string("positions_K") + piece + "vK", std::to_string(positions));
    }
    TbInitialize("");
}

struct Oracle {
    std::string fen;
    int wdl, dtz;
};

// Stockfish's "Tablebases WDL" and "Tablebases DTZ" lines of its board
// display, for each FEN, read from the same files.
std::vector<Oracle> AskStockfish(const char* engine, const std::vector<std::string>& fens) {
    // Named for this process: other test runs may ask their oracle at the same time.
    std::string script = testing::TempDir() + "kiv_syzygy_oracle_" + std::to_string(getpid()) + ".txt";
    FILE* in = fopen(script.c_str(), "w");
    if (!in) return {};
    fprintf(in, "setoption name SyzygyPath value %s\n", ShippedSyzygyDirectory().c_str());
    for (const std::string& fen : fens) fprintf(in, "position fen %s 0 1\nd\n", fen.c_str());
    fprintf(in, "quit\n");
    fclose(in);
    FILE* out = popen((std::string(engine) + " < " + script).c_str(), "r");
    if (!out) return {};
    std::vector<Oracle> answers;
    char line[256], word[32];
    int dtz;
    while (fgets(line, sizeof line, out)) {
        if (strncmp(line, "Fen: ", 5) == 0) {
            answers.push_back({std::string(line + 5, strcspn(line + 5, "\n")), 99, 99});
        } else if (!answers.empty() && sscanf(line, "Tablebases WDL: %31s", word) == 1) {
            const std::string w = word;
            answers.back().wdl = w == "Win"            ? WdlWin
                                 : w == "Loss"         ? WdlLoss
                                 : w == "Draw"         ? WdlDraw
                                 : w == "Cursed"       ? WdlCursedWin
                                 : w == "Blessed"      ? WdlBlessedLoss
                                                       : 98;
        } else if (!answers.empty() && sscanf(line, "Tablebases DTZ: %d", &dtz) == 1) {
            answers.back().dtz = dtz;
        }
    }
    pclose(out);
    return answers;
}

// Random positions of every table of four men, either side to move, and
// positions with a capture en passant: Kiv's outcome and distance to
// zeroing are Stockfish's, from the same files.
TEST_F(SyzygyAgreement, FourMenAgreeWithStockfish) {
    const std::string engine = InstalledProgram("stockfish");
    if (engine.empty()) GTEST_SKIP() << "stockfish not installed";
    const std::vector<std::string> tables = {
        "QQ", "QR", "QB", "QN", "QP", "RR", "RB", "RN", "RP", "BB", "BN", "BP", "NN", "NP", "PP",
        "Qq", "Qr", "Qb", "Qn", "Qp", "Rr", "Rb", "Rn", "Rp", "Bb", "Bn", "Bp", "Nn", "Np", "Pp"};
    constexpr int PerSide = 1000;
    std::mt19937 random(27);
    std::vector<std::string> fens;
    std::vector<std::pair<int, int>> ours;
    for (const std::string& pieces : tables)
        for (int side = 0; side < 2; side++)
            for (int i = 0; i < PerSide; i++) {
                std::string fen = MenFen(RandomMen(random, pieces, side), side);
                Position* p = NewPosition(fen.c_str());
                int wdl = 99, dtz = 99;
                if (!ProbeSyzygyWdl(p, &wdl)) wdl = 99;
                if (!ProbeSyzygyDtz(p, &dtz)) dtz = 99;
                FreePosition(p);
                fens.push_back(fen);
                ours.push_back({wdl, dtz});
            }
    // Pawns beside a pawn that has just advanced two squares: the capture
    // en passant counts in the outcome.
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < 200; i++) {
            int file = static_cast<int>(random() % 8), beside = file == 0 ? 1 : file == 7 ? 6 : file + (i % 2 ? 1 : -1);
            int rank = side == White ? 4 : 3;  // the pawn that advanced stands here
            std::vector<Man> men = {{side == White ? 'p' : 'P', rank * 8 + file}, {side == White ? 'P' : 'p', rank * 8 + beside}};
            std::string ep = std::string(1, char('a' + file)) + char('1' + (side == White ? 5 : 2));
            for (;;) {
                std::vector<Man> placed = men;
                placed.push_back({'K', static_cast<int>(random() % 64)});
                placed.push_back({'k', static_cast<int>(random() % 64)});
                bool distinct = true;
                for (size_t a = 0; a < placed.size(); a++)
                    for (size_t b = 0; b < a; b++) distinct = distinct && placed[a].square != placed[b].square;
                // The squares the pawn crossed are empty.
                for (const Man& m : placed)
                    distinct = distinct && m.square != (side == White ? 5 : 2) * 8 + file &&
                               m.square != (side == White ? 6 : 1) * 8 + file;
                if (!distinct) continue;
                std::string fen = MenFen(placed, side, ep.c_str());
                Position* p = NewPosition(fen.c_str());
                bool legal = !InCheck(p, side ^ 1) && p->EnPassant != 0;
                int wdl = 99, dtz = 99;
                if (legal) {
                    if (!ProbeSyzygyWdl(p, &wdl)) wdl = 99;
                    if (!ProbeSyzygyDtz(p, &dtz)) dtz = 99;
                }
                FreePosition(p);
                if (!legal) continue;
                fens.push_back(fen);
                ours.push_back({wdl, dtz});
                break;
            }
        }
    std::vector<Oracle> theirs = AskStockfish(engine.c_str(), fens);
    ASSERT_EQ(theirs.size(), fens.size());
    int disagreements = 0, decisive = 0, nonzero = 0;
    for (size_t i = 0; i < fens.size(); i++) {
        ASSERT_EQ(theirs[i].fen.substr(0, fens[i].size()), fens[i]);
        if (ours[i].first != theirs[i].wdl || ours[i].second != theirs[i].dtz) {
            if (++disagreements <= 10)
                ADD_FAILURE() << fens[i] << ": Kiv WDL " << ours[i].first << " DTZ " << ours[i].second
                              << ", Stockfish WDL " << theirs[i].wdl << " DTZ " << theirs[i].dtz;
        }
        decisive += ours[i].first != WdlDraw;
        nonzero += ours[i].second != 0;
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(decisive, 10000);
    EXPECT_GT(nonzero, 10000);
}

}  // namespace
