#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/keys.h"
#include "board/movegen.h"
#include "board_fixture.h"
#include "base/output.h"

namespace {

TEST(Position, InitialPositionFields) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(p->Castle, 15);
    EXPECT_EQ(p->EnPassant, 0);
    EXPECT_EQ(p->ToMove, White);
    for (int side : {White, Black}) {
        EXPECT_EQ(p->Material[side], 44000);
        EXPECT_EQ(p->NonPawnMaterial[side], 36000);
        EXPECT_EQ(p->PieceTypes[side], 31);
    }
    EXPECT_EQ(p->KingSq[White], 4);
    EXPECT_EQ(p->KingSq[Black], 60);
    EXPECT_EQ(p->AttacksTo[Sq("e3")], SetMask[Sq("d2")] | SetMask[Sq("f2")]);
    EXPECT_EQ(p->AttacksTo[Sq("f3")], SetMask[Sq("e2")] | SetMask[Sq("g2")] | SetMask[Sq("g1")]);
    EXPECT_EQ(p->AttacksFrom[Sq("g1")], SetMask[Sq("e2")] | SetMask[Sq("f3")] | SetMask[Sq("h3")]);
    EXPECT_EQ(p->AttacksFrom[Sq("a1")], SetMask[Sq("a2")] | SetMask[Sq("b1")]);
    EXPECT_EQ(p->Ply, 0);
    EXPECT_EQ(p->LogTop, p->GameLog);
}

TEST(Position, SetupFieldsAsWritten) {
    // Half-move clock and move number are ignored, and set no EPD moves.
    EpdMoves moves;
    PositionPtr p = Fen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &moves);
    EXPECT_EQ(p->ToMove, Black);
    EXPECT_EQ(p->EnPassant, 20);
    EXPECT_EQ(moves.best[0], 0);
    EXPECT_EQ(moves.avoid[0], 0);
    // The key holds the en-passant term as a move makes it: the swap from
    // the key of value 0 to that of e3.
    Position* rebuilt = CopyPosition(p.get());
    rebuilt->EnPassant = 0;
    RecomputePosition(rebuilt);
    EXPECT_EQ(p->HashKey, rebuilt->HashKey ^ EnPassantKey[0] ^ EnPassantKey[20]);
    FreePosition(rebuilt);
    // Without a black pawn to take on e3 the square is no en-passant square,
    // just as after the move e4 itself.
    EXPECT_EQ(Fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")->EnPassant, 0);
    // Any side character other than "w" gives Black.
    EXPECT_EQ(Fen("8/8/8/4k3/8/8/8/4K3 B - -")->ToMove, Black);
}

TEST(Position, EpdOperationsFillBestAndAvoidMoves) {
    EpdMoves moves;
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4 Nf3; id \"start\";", &moves);
    ASSERT_NE(moves.best[0], 0);
    EXPECT_STREQ(MoveToSAN(p.get(), moves.best[0]), "e4");
    EXPECT_STREQ(MoveToSAN(p.get(), moves.best[1]), "Nf3");
    EXPECT_EQ(moves.best[2], 0);
    EXPECT_EQ(moves.avoid[0], 0);
    // Six-field FEN text: the clock and move number do not swallow the operation.
    p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 bm Nc3; id \"x\";", &moves);
    EXPECT_STREQ(MoveToSAN(p.get(), moves.best[0]), "Nc3");
    p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am f3; bm d4+ ;", &moves);
    EXPECT_STREQ(MoveToSAN(p.get(), moves.avoid[0]), "f3");
    EXPECT_STREQ(MoveToSAN(p.get(), moves.best[0]), "d4");
}

TEST(Position, CopyIsIndependentAndKeepsTheHistory) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(Play(p.get(), {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7"}));
    PositionPtr copy(CopyPosition(p.get()));
    EXPECT_EQ(copy->Ply, 10);
    EXPECT_EQ(copy->LogTop - copy->GameLog, 10);
    EXPECT_NE(copy->GameLog, p->GameLog);
    for (int i = 0; i < 10; i++) EXPECT_EQ(copy->GameLog[i].Move, p->GameLog[i].Move);
    uint64_t key = p->HashKey;
    ASSERT_TRUE(Play(copy.get(), {"Re1"}));
    EXPECT_EQ(p->HashKey, key);
    EXPECT_EQ(p->Ply, 10);
}

// Text that is not a sound position is clipped or completed, never read or
// written out of bounds, and never leaves the board inconsistent.
TEST(Position, MalformedSetupTextIsClippedSafely) {
    struct Case {
        const char* text;
        const char* expectedPieces;  // occupied squares, a1..h8 order, as letters
    };
    const Case cases[] = {
        {"", ""},
        {"k", "k"},
        {"rnbqkbnrrnbq/8/8/8/8/8/8/4K3 w - -", "Krnbqkbnr"},  // rank of twelve squares
        {"P7/8/8/8/8/8/8/p6K w - -", "K"},                     // pawns on their last ranks
        {"4k3/8/8/8/8/8/8/4K2R w KQkq z9", "KRk"},             // rights without pieces, bad square
        {"4k3/8/8/8/8/8/8/4K3 w - e", "Kk"},                   // text ends inside the square
        {"KKKK/kkkk/8/8/8/8/8/8 w", "kK"},                     // one king each at most
        {"QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k6K w - -", "kKQQQQQQQQQ"},  // nine queens at most
        {"8/8/8/8/8/8/8/8/8/8/8/8/K w - -", ""},               // placement ends after eight "/"
    };
    for (const Case& c : cases) {
        PositionPtr p = Fen(c.text);
        std::string pieces;
        for (int s = 0; s < 64; s++)
            if (p->Board[s]) pieces += p->Board[s] > 0 ? PieceLetter[p->Board[s]] : char(PieceLetter[-p->Board[s]] + 32);
        std::string sorted = pieces, expected = c.expectedPieces;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.text;
        EXPECT_LT(p->EnPassant, 64);
    }
    PositionPtr p = Fen("4k3/8/8/8/8/8/8/4K2R w KQkq z9");
    EXPECT_EQ(p->Castle, WhiteShort);
    EXPECT_EQ(p->EnPassant, 0);
    // An en-passant square without the pawn that passed it is dropped, and
    // so is one the pawn cannot have passed: the square or the one it came
    // from is taken. A capture there would land on a piece.
    EXPECT_EQ(Fen("4k3/8/8/8/8/8/8/4K3 b - e3")->EnPassant, 0);
    EXPECT_EQ(Fen("4k3/8/8/4Pp2/8/8/8/4K3 w - f6")->EnPassant, Sq("f6"));
    EXPECT_EQ(Fen("4k3/8/5p2/4Pp2/8/8/8/4K3 w - f6")->EnPassant, 0);
    EXPECT_EQ(Fen("4k3/5p2/8/4Pp2/8/8/8/4K3 w - f6")->EnPassant, 0);
    EXPECT_EQ(Fen("4k3/8/8/8/3Pp3/3N4/8/4K3 b - d3")->EnPassant, 0);
}

TEST(Position, EpdOperationAndMoveListLimits) {
    std::string many = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    for (int i = 0; i < 20; i++) many += " c" + std::to_string(i) + " x;";
    many += " bm e4;";  // the fifteenth and later operations are ignored
    EpdMoves moves;
    Fen(many.c_str(), &moves);
    EXPECT_EQ(moves.best[0], 0);

    std::string longList = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm";
    for (int i = 0; i < 400; i++) longList += " e4";
    verbosity = 0;  // 255 announcements are noise here
    Fen(longList.c_str(), &moves);
    int n = 0;
    while (moves.best[n]) n++;
    EXPECT_EQ(n, EpdMoveListSize - 1);
}

TEST(Position, RandomSetupTextNeverBreaksTheBoard) {
    std::mt19937 random(12345);
    const char alphabet[] = "pnbrqkPNBRQK12345678/- wbKQkqabcdefgh;0\t\xff";
    verbosity = 0;
    for (int i = 0; i < 5000; i++) {
        std::string text;
        int length = random() % 90;
        for (int k = 0; k < length; k++) text += alphabet[random() % (sizeof alphabet - 1)];
        PositionPtr p = Fen(text.c_str());
        int moves[MaxMoves];
        int count = GenLegal(p.get(), moves);
        for (int k = 0; k < count; k++) {
            ASSERT_NE(MoveToSAN(p.get(), moves[k])[0], '\0');
            MakeMove(p.get(), moves[k]);
            UnmakeMove(p.get(), moves[k]);
        }
    }
}

}  // namespace
