#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/chess960.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/status.h"
#include "board/tables.h"
#include "board_fixture.h"

namespace {

PositionPtr Fen960(const char* text) { return PositionPtr(NewPosition(text, true)); }
PositionPtr Fen960(const std::string& text) { return Fen960(text.c_str()); }

// The lines of the oracle's perft file (comments left out).
std::vector<std::string> OracleLines() {
    std::vector<std::string> lines;
    FILE* f = fopen(KIV_SOURCE_DIR "/data/chess960_perft.epd", "r");
    if (!f) return lines;
    char line[512];
    while (fgets(line, sizeof line, f))
        if (line[0] != '#') lines.push_back(line);
    fclose(f);
    return lines;
}

constexpr int PerftShards = 8;
// Counts beyond this depth are the oracle's record only: they take minutes.
constexpr int MaxTestedDepth = 5;

class Chess960Perft : public testing::TestWithParam<int> {};

// Every start position (with its number) and every hard castling position
// of the oracle's file: Kiv reads it, writes the same FEN back, and counts
// the oracle's leaves at each depth.
TEST_P(Chess960Perft, CountsEqualTheOracles) {
    std::vector<std::string> lines = OracleLines();
    ASSERT_EQ(lines.size(), 980u) << "data/chess960_perft.epd is missing or cut";
    for (size_t i = GetParam(); i < lines.size(); i += PerftShards) {
        const std::string& line = lines[i];
        std::string fen = line.substr(0, line.find(" ;"));
        PositionPtr p = Fen960(fen);
        EXPECT_EQ(PositionFen(p.get()), fen);
        if (size_t id = line.find(";id "); id != std::string::npos) {
            EXPECT_EQ(Chess960StartFen(std::stoi(line.substr(id + 4))), fen);
        }
        for (int depth = 1; depth <= MaxTestedDepth; depth++) {
            std::string tag = ";D" + std::to_string(depth) + " ";
            size_t at = line.find(tag);
            if (at == std::string::npos) break;
            ASSERT_EQ(Perft(p.get(), depth), std::stoull(line.substr(at + tag.size()))) << fen << " depth " << depth;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Chess960Perft, testing::Range(0, PerftShards));

// The numbering gives 960 different legal start positions: bishops on
// squares of both colours, the king between the rooks.
TEST(Chess960, NumberingGivesEveryStartPositionOnce) {
    std::set<std::string> seen;
    for (int number = 0; number < Chess960Positions; number++) {
        std::string rank = Chess960BackRank(number);
        ASSERT_EQ(rank.size(), 8u);
        EXPECT_EQ(std::multiset<char>(rank.begin(), rank.end()), std::multiset<char>({'R', 'N', 'B', 'Q', 'K', 'B', 'N', 'R'}));
        size_t b1 = rank.find('B'), b2 = rank.rfind('B');
        EXPECT_NE(b1 % 2, b2 % 2) << rank;
        size_t king = rank.find('K');
        EXPECT_LT(rank.find('R'), king) << rank;
        EXPECT_GT(rank.rfind('R'), king) << rank;
        seen.insert(rank);
    }
    EXPECT_EQ(seen.size(), 960u);
    EXPECT_EQ(Chess960BackRank(0), "BBQNNRKR");
    EXPECT_EQ(Chess960BackRank(Chess960StandardStart), "RNBQKBNR");
    EXPECT_EQ(Chess960BackRank(959), "RKRNNQBB");
    PositionPtr standard = Fen960(Chess960StartFen(Chess960StandardStart));
    PositionPtr initial = Fen(InitialFen);
    EXPECT_EQ(standard->HashKey, initial->HashKey);
    EXPECT_EQ(Perft(standard.get(), 4), 197281u);
}

// X-FEN letters name the outermost rook of a wing, Shredder-FEN letters the
// rook's file: both set the same rights, and Kiv writes rook files.
TEST(Chess960, XFenAndShredderFenReadAlike) {
    struct Case {
        const char* xfen;
        const char* shredder;
        int castle;
    };
    // Set-up reads neither clock nor move number: Kiv writes "0 1" after it.
    const Case cases[] = {
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 0 1",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", 15},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w KQkq - 0 1", "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1", 15},
        {"4k1rr/8/8/8/8/8/8/4K1RR w Kk - 0 1", "4k1rr/8/8/8/8/8/8/4K1RR w Hh - 0 1", WhiteShort | BlackShort},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FenError(c.xfen, true), nullptr) << c.xfen;
        EXPECT_EQ(FenError(c.shredder, true), nullptr) << c.shredder;
        PositionPtr x = Fen960(c.xfen), s = Fen960(c.shredder);
        EXPECT_EQ(x->Castle, c.castle) << c.xfen;
        EXPECT_EQ(0, memcmp(&x->Castling, &s->Castling, sizeof x->Castling)) << c.xfen;
        EXPECT_EQ(PositionFen(x.get()), c.shredder);
    }
    // The inner of two rooks on a wing needs its file.
    PositionPtr inner = Fen960("4k1rr/8/8/8/8/8/8/4K1RR w Gg - 0 1");
    EXPECT_EQ(inner->Castling.RookSquare[White][ShortWing], Sq("g1"));
    EXPECT_EQ(inner->Castling.RookSquare[Black][ShortWing], Sq("g8"));
    // Any order of the letters reads; Kiv writes White first, the short wing first.
    EXPECT_EQ(PositionFen(Fen960("r3k2r/8/8/8/8/8/8/R3K2R w AHah - 0 1").get()), "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    // A standard game takes rook files that name its corner rooks.
    EXPECT_EQ(FenError("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"), nullptr);
    EXPECT_EQ(Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1")->Castle, 15);
    EXPECT_EQ(PositionFen(Fen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1").get()), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
}

// Castling fields the board does not bear out are refused with the reason;
// set-up drops such rights and keeps the board.
TEST(Chess960, BadCastlingRightsAreRefusedWithTheirReason) {
    struct Case {
        const char* fen;
        bool chess960;
        const char* error;
    };
    const Case cases[] = {
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BN1KR w HFhf - 2 9", true, "a castling right without its rook"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HEhf - 2 9", true, "a castling right without its rook"},
        {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", true, "a castling right without its rook"},
        {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", true, "a castling right without its king on the back rank"},
        {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", true, "a castling right on the file of the king"},
        {"4k3/8/8/8/8/8/8/R3KRR1 w GF - 0 1", true, "two castling rights on one wing"},
        {"4k3/8/8/8/8/8/8/R3K2R w KH - 0 1", true, "two castling rights on one wing"},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RKK1R3 w EAea - 0 1", true, "each side needs exactly one king"},
        {"4k3/8/8/8/8/8/8/R3K2R w HX - 0 1", true, "the castling field is not -, KQkq or rook files (HAha)"},
        {"4k3/8/8/8/8/8/8/R3K2R w hH - 0 1", true, "the castling field is not -, KQkq or rook files (HAha)"},
        // Letters a standard game does not have, or whose pieces are not at home.
        {"4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1", false, "a castling right that standard chess does not have"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", false,
         "a castling right without its king and rook at home"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", false,
         "a castling right without its king and rook at home"},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w Hh - 0 1", false, "a castling right without its king and rook at home"},
    };
    for (const Case& c : cases) {
        const char* error = FenError(c.fen, c.chess960);
        ASSERT_NE(error, nullptr) << c.fen;
        EXPECT_STREQ(error, c.error) << c.fen;
    }
    // Set-up keeps what fits: the f-rook's right and Black's.
    PositionPtr p = Fen960("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRK1 w HFhf - 2 9");
    EXPECT_EQ(p->Castle, WhiteLong | BlackShort | BlackLong);
    EXPECT_EQ(p->Castling.RookSquare[White][LongWing], Sq("f1"));
}

// Castling in Chess960, for squares the king or the rook must pass, may
// not stand on, or stays on.
TEST(Chess960, CastlingLegality) {
    struct Case {
        const char* fen;
        int wing;
        bool legal;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", LongWing, true},     // king b1 goes right to c1
        {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", ShortWing, true},
        {"4k3/8/8/8/8/8/8/RKN4R w HA - 0 1", LongWing, false},   // c1 taken
        {"4k3/8/8/8/8/8/8/RN4KR w HA - 0 1", LongWing, false},   // the rook passes b1: taken
        {"4k3/8/8/8/8/8/8/R4NKR w HA - 0 1", LongWing, false},   // the king passes f1: taken
        {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", ShortWing, true},    // the king stays on g1
        {"4k3/8/8/8/8/n7/8/R5KR w HA - 0 1", LongWing, true},    // b1 attacked: only the rook passes it
        {"4k3/8/8/8/8/1n6/8/R5KR w HA - 0 1", LongWing, false},  // c1 attacked: the king's target
        {"4k3/8/8/8/8/8/3n4/R5KR w HA - 0 1", LongWing, false},  // f1 attacked: the king passes it
        {"4k3/8/8/8/8/8/3n4/R5KR w HA - 0 1", ShortWing, true},  // f1 attacked: only the rook goes there
        {"4k3/8/8/8/8/8/6r1/R5KR w HA - 0 1", ShortWing, false}, // in check
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", ShortWing, true},     // king and rook swap
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", LongWing, true},
        {"4k3/8/8/8/8/8/8/1RKR4 w DB - 0 1", LongWing, false},   // the rook's target d1 holds the other rook
        {"4k3/8/8/8/8/8/8/1RKR4 w DB - 0 1", ShortWing, true},
        {"4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", ShortWing, true},  // the rook stands on the king's target
        {"r5kr/8/8/8/8/8/8/4K3 b ha - 0 1", LongWing, true},
        {"r5kr/8/8/8/8/8/7B/4K3 b ha - 0 1", LongWing, true},    // b8 attacked: only the rook passes it
        {"r5kr/8/8/7B/8/8/8/4K3 b ha - 0 1", LongWing, false},   // e8 attacked
    };
    for (const Case& c : cases) {
        PositionPtr p = Fen960(c.fen);
        ASSERT_NE(p->Castle & CastleMask[p->ToMove][c.wing], 0) << c.fen;
        int word = p->Castling.Word[p->ToMove][c.wing];
        int moves[MaxMoves];
        int count = GenLegal(p.get(), moves);
        EXPECT_EQ(std::find(moves, moves + count, word) != moves + count, c.legal) << c.fen << " wing " << c.wing;
        EXPECT_EQ(CastleLegal(p.get(), word), c.legal) << c.fen << " wing " << c.wing;
    }
    // A queen behind the rook on b1 checks the king on c1 once the rook has
    // gone to d1: the move is refused, found after making it.
    PositionPtr p = Fen960("4k3/8/8/8/8/8/8/qRK4R w HB - 0 1");
    int longCastle = p->Castling.Word[White][LongWing];
    int moves[MaxMoves];
    int count = GenLegal(p.get(), moves);
    EXPECT_EQ(std::find(moves, moves + count, longCastle), moves + count);
    EXPECT_EQ(ParseSAN("O-O-O", p.get()), 0);
}

// A right ends when its rook moves or is taken on the rook's own square; a
// rook or capture on another corner square changes nothing.
TEST(Chess960, RightsEndWithTheirRookNotWithTheCorner) {
    PositionPtr p = Fen960("4k1rr/8/8/8/8/8/8/4K1RR w Gg - 0 1");
    ASSERT_TRUE(Play(p.get(), {"Rh2", "Rh7"}));
    EXPECT_EQ(p->Castle, WhiteShort | BlackShort);
    ASSERT_TRUE(Play(p.get(), {"R1g2"}));
    EXPECT_EQ(p->Castle, BlackShort);
    PositionPtr q = Fen960("1r2k3/8/8/8/8/8/8/1R2K2R w HBb - 0 1");
    ASSERT_TRUE(Play(q.get(), {"Rxb8+"}));
    EXPECT_EQ(q->Castle, WhiteShort);
    PositionPtr r = Fen960("r3k3/8/8/8/8/8/8/1R2K1RR w Ga - 0 1");
    ASSERT_TRUE(Play(r.get(), {"Rh2", "Ke7"}));
    EXPECT_EQ(r->Castle, WhiteShort);
    ASSERT_TRUE(Play(r.get(), {"O-O"}));
    EXPECT_EQ(r->Castle, 0);
    EXPECT_EQ(r->Board[Sq("g1")], King);
    EXPECT_EQ(r->Board[Sq("f1")], Rook);
    EXPECT_EQ(r->Board[Sq("h2")], Rook);
}

// Castling words are read in every form interfaces send, and written as
// the king taking its rook.
TEST(Chess960, CastlingTextsBothWays) {
    PositionPtr p = Fen960("4k3/8/8/8/8/8/8/RK5R w HA - 0 1");
    int shortCastle = p->Castling.Word[White][ShortWing], longCastle = p->Castling.Word[White][LongWing];
    EXPECT_EQ(shortCastle, MakeMoveWord(Sq("b1"), Sq("g1"), MoveCastleShort));
    EXPECT_EQ(longCastle, MakeMoveWord(Sq("b1"), Sq("c1"), MoveCastleLong));
    EXPECT_EQ(ParseSAN("O-O", p.get()), shortCastle);
    EXPECT_EQ(ParseSAN("O-O-O", p.get()), longCastle);
    EXPECT_EQ(ParseCoordinates(p.get(), "b1h1"), shortCastle);
    EXPECT_EQ(ParseCoordinates(p.get(), "b1a1"), longCastle);
    EXPECT_EQ(ParseCoordinates(p.get(), "b1g1"), shortCastle);
    // b1c1 is a king step as well: the plain move is taken.
    EXPECT_EQ(ParseCoordinates(p.get(), "b1c1"), MakeMoveWord(Sq("b1"), Sq("c1")));
    EXPECT_STREQ(MoveToChess960Text(p.get(), shortCastle), "b1h1");
    EXPECT_STREQ(MoveToChess960Text(p.get(), longCastle), "b1a1");
    EXPECT_STREQ(MoveToSAN(p.get(), longCastle), "O-O-O");
    EXPECT_STREQ(MoveToChess960Text(p.get(), MakeMoveWord(Sq("a1"), Sq("a8"))), "a1a8");
    // A king already on its target: g1g1 and g1h1 both castle.
    PositionPtr g = Fen960("4k3/8/8/8/8/8/8/R5KR w HA - 0 1");
    int stays = g->Castling.Word[White][ShortWing];
    EXPECT_EQ(ParseCoordinates(g.get(), "g1h1"), stays);
    EXPECT_EQ(ParseCoordinates(g.get(), "g1g1"), stays);
    EXPECT_STREQ(MoveToChess960Text(g.get(), stays), "g1h1");
    // Black's rooks, and the standard game's king taking its rook.
    PositionPtr b = Fen960("rk5r/8/8/8/8/8/8/4K3 b ha - 0 1");
    EXPECT_EQ(ParseCoordinates(b.get(), "b8a8"), b->Castling.Word[Black][LongWing]);
    PositionPtr s = Fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(ParseCoordinates(s.get(), "e1h1"), CastleShortWord[White]);
    EXPECT_EQ(ParseCoordinates(s.get(), "e1a1"), CastleLongWord[White]);
    EXPECT_STREQ(MoveToChess960Text(s.get(), CastleShortWord[White]), "e1h1");
    // No right, no castling in any form.
    PositionPtr none = Fen960("4k3/8/8/8/8/8/8/RK5R w A - 0 1");
    EXPECT_EQ(ParseCoordinates(none.get(), "b1h1"), 0);
    EXPECT_EQ(ParseSAN("O-O", none.get()), 0);
}

// Positions that repeat after castling rooks went away and back count, and
// the castling itself ends the stretch (the rights changed).
TEST(Chess960, RepetitionsSeeTheRightsInTheKey) {
    PositionPtr p = Fen960("1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1");
    uint64_t start = p->HashKey;
    ASSERT_TRUE(Play(p.get(), {"Rb2", "Rb7", "Rb1", "Rb8"}));
    // Same board, rights gone on the b-file: a different position.
    EXPECT_NE(p->HashKey, start);
    EXPECT_EQ(Repetitions(p.get(), true), 0);
    ASSERT_TRUE(Play(p.get(), {"Rb2", "Rb7", "Rb1", "Rb8"}));
    EXPECT_EQ(Repetitions(p.get(), true), 1);
    ASSERT_TRUE(Play(p.get(), {"O-O"}));
    EXPECT_EQ(p->LogTop->Reversible, 0);
    EXPECT_EQ(p->Board[Sq("g1")], King);
    EXPECT_EQ(p->Board[Sq("f1")], Rook);
}

// An edited Chess960 board gives castling to every king on its back rank
// with the outermost rook of each wing; a standard board only at home.
TEST(Chess960, RightsFromThePlacement) {
    PositionPtr p = Fen960("1r1k2rr/8/8/8/8/8/8/RR2K3 w - - 0 1");
    GrantCastlingByPlacement(p.get());
    RecomputePosition(p.get());
    EXPECT_EQ(p->Castle, WhiteLong | BlackShort | BlackLong);
    EXPECT_EQ(PositionFen(p.get()), "1r1k2rr/8/8/8/8/8/8/RR2K3 w Ahb - 0 1");
    PositionPtr s = Fen("1r1k2rr/8/8/8/8/8/8/R3K2R w - - 0 1");
    GrantCastlingByPlacement(s.get());
    RecomputePosition(s.get());
    EXPECT_EQ(s->Castle, WhiteShort | WhiteLong);
}

}  // namespace
