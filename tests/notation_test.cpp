/*
 * Checks the writing of moves as SAN and the reading of SAN and coordinate text. Writing is tested
 * by parsing coordinates first and turning the resulting move word into text. Both parsers need
 * the position, because they return only moves that are legal there, and give 0 for anything else.
 * A closing run of random strings holds them to that rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "board/movegen.h"
#include "board_fixture.h"

namespace {

// The coordinates name the move without ambiguity, so the SAN text depends on MoveToSAN alone.
std::string San(const char* fen, const char* coordinates) {
    PositionPtr p = Fen(fen);
    int move = ParseCoordinates(p.get(), coordinates);
    EXPECT_NE(move, 0) << coordinates;
    return MoveToSAN(p.get(), move);
}

TEST(Notation, SanDisambiguationAndMarks) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    };
    // The origin is given as briefly as possible: the file if it suffices, the rank if the rival
    // shares the file, and both for the queen on a1, which shares its file with a3 and its rank
    // with c1.
    const Case cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/R7/8/R3K3 w - -", "a1a2", "R1a2"},
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1b2", "Qa1b2"},
        {"8/4P1k1/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q"},
        {"6k1/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", "a1a8", "Ra8#"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", "O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", "O-O-O"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", "d8h4", "Qh4#"},
    };
    for (const Case& c : cases) EXPECT_EQ(San(c.fen, c.move), c.san) << c.fen;
    // A rival knight that is pinned does not count.
    EXPECT_EQ(San("4k3/8/8/8/4r3/8/4N3/1N2K3 w - -", "b1c3"), "Nc3");
}

TEST(Notation, ParseSanForms) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    int nf3 = MakeMoveWord(Sq("g1"), Sq("f3"));
    EXPECT_EQ(ParseSAN("Nf3", p.get()), nf3);
    // A needless origin letter is accepted, and so is a check mark on a move that gives no check.
    EXPECT_EQ(ParseSAN("Ngf3", p.get()), nf3);
    EXPECT_EQ(ParseSAN("Nf3+", p.get()), nf3);
    // The two notations are kept apart: coordinates are refused by the SAN parser and accepted by
    // the other one.
    EXPECT_EQ(ParseSAN("g1f3", p.get()), 0);
    EXPECT_EQ(ParseCoordinates(p.get(), "g1f3"), nf3);
    EXPECT_EQ(ParseSAN("Nf3!", p.get()), 0);
    EXPECT_EQ(ParseSAN("Pe4", p.get()), 0);
    EXPECT_EQ(ParseSAN("e5", p.get()), 0);
    EXPECT_EQ(ParseSAN("", p.get()), 0);
    EXPECT_EQ(ParseSAN("N", p.get()), 0);

    PositionPtr q = Fen("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    int exd5 = MakeMoveWord(Sq("e4"), Sq("d5"), MoveCapture);
    EXPECT_EQ(ParseSAN("exd5", q.get()), exd5);
    // A pawn capture may be cut down to its two files.
    EXPECT_EQ(ParseSAN("ed", q.get()), exd5);
    EXPECT_EQ(ParseSAN("exd5+", q.get()), exd5);

    PositionPtr r = Fen("4k3/1P6/8/8/8/8/8/4K3 w - -");
    // In SAN a missing promotion piece means a queen, and a given one needs "=" and a capital.
    // Coordinates take a small letter without "=", but refuse a promotion that names no piece.
    EXPECT_EQ(ParseSAN("b8", r.get()), MakeMoveWord(Sq("b7"), Sq("b8"), MovePromoQueen));
    EXPECT_EQ(ParseSAN("b8=N", r.get()), MakeMoveWord(Sq("b7"), Sq("b8"), MovePromoKnight));
    EXPECT_EQ(ParseSAN("b8=q", r.get()), 0);
    EXPECT_EQ(ParseSAN("b8Q", r.get()), 0);  // a queen moving to b8: there is none
    EXPECT_EQ(ParseCoordinates(r.get(), "b7b8n"), MakeMoveWord(Sq("b7"), Sq("b8"), MovePromoKnight));
    EXPECT_EQ(ParseCoordinates(r.get(), "b7b8"), 0);
    EXPECT_STREQ(MoveToText(MakeMoveWord(Sq("b7"), Sq("b8"), MovePromoQueen)), "b7b8Q");
    EXPECT_STREQ(MoveToText(MoveNull), "a1a1");
}

TEST(Notation, CastlingTexts) {
    PositionPtr p = Fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Capital and small letters and zeros all name castling.
    for (const char* text : {"O-O", "o-o", "0-0", "O-O+"}) EXPECT_EQ(ParseSAN(text, p.get()), CastleShortWord[White]);
    EXPECT_EQ(ParseSAN("0-0-0", p.get()), CastleLongWord[White]);
    EXPECT_EQ(ParseCoordinates(p.get(), "e1g1"), CastleShortWord[White]);
    // Only short castling is legal: a long-castling text never gives it.
    PositionPtr q = Fen("r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -");
    // The knight on b1 blocks the long side. Falling back to the short side would play a move
    // nobody asked for.
    EXPECT_EQ(ParseSAN("O-O-O", q.get()), 0);
    EXPECT_EQ(ParseCoordinates(q.get(), "O-O-O"), 0);
    // Kg1 names the castling word only when castling is legal.
    PositionPtr r = Fen("r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -");
    // The rook on f2 attacks f1, which the king would have to cross.
    EXPECT_EQ(ParseSAN("Kg1", r.get()), 0);
}

TEST(Notation, RandomTextNeverNamesAnIllegalMove) {
    std::mt19937 random(7);
    // Mostly characters that occur in moves, so that some texts parse, plus a blank and a byte
    // outside ASCII.
    const char alphabet[] = "abcdefghNBRQKPx+#=12345678O-0o \xff";
    PositionPtr p = Fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    int legal[MaxMoves];
    int count = GenLegal(p.get(), legal);
    for (int i = 0; i < 20000; i++) {
        std::string text;
        // Lengths run from 0 to 7, so the empty text is included. The size is reduced by one to
        // leave out the terminating zero.
        for (int k = random() % 8; k > 0; k--) text += alphabet[random() % (sizeof alphabet - 1)];
        for (int move : {ParseSAN(text.c_str(), p.get()), ParseCoordinates(p.get(), text.c_str())}) {
            // Zero means that no move was named, which is always a permitted answer; any other
            // word must be in the legal list.
            if (!move) continue;
            ASSERT_NE(std::find(legal, legal + count, move), legal + count) << text;
        }
    }
}

}  // namespace
