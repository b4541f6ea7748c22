// Chess960 through the real binary: UCI with UCI_Chess960 (king-takes-rook
// castling both ways, go perft), xboard's fischerandom variant (setboard in
// either FEN form, O-O both ways), the console's chess960 command, and bad
// positions refused with their reason.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <string>

namespace {

// Castling is the only mate: the king stays on g1 and the rook goes from h1
// to f1, which the king on g1 keeps the rook from reaching otherwise.
const std::string CastlingMates = "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1";

TEST(Chess960Uci, CastlingGoesOutAndComesInAsTheKingTakingItsRook) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("setoption name UCI_Chess960 value true\nposition fen " + CastlingMates + "\ngo depth 3\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove g1h1\n")) << kiv.Output();
    // The standard array is Chess960 too with the option on: its castling
    // is e1h1, read and written.
    kiv.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1h1 g8f6\ngo searchmoves f1e1 depth 2\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove f1e1\n")) << kiv.Output();
    kiv.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\ngo searchmoves e1h1 depth 2\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove e1h1\n")) << kiv.Output();
    // Shredder-FEN and X-FEN both set the position up.
    kiv.Send("position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9\ngo perft 2\n");
    EXPECT_TRUE(kiv.WaitFor("\nNodes searched: 528\n\n")) << kiv.Output();
    kiv.Send("position fen 4k3/8/8/8/8/8/8/RK5R w HA - 0 1\ngo perft 1\n");
    EXPECT_TRUE(kiv.WaitFor("b1h1: 1\nb1a1: 1\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("\nNodes searched: 25\n")) << kiv.Output();
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

// With the option off nothing changes: castling goes out as the king's two
// squares, and the king taking its rook is read as the castling it means.
TEST(Chess960Uci, StandardGamesKeepTheirCastlingText) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1h1 g8f6\ngo searchmoves f1e1 depth 2\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove f1e1\n")) << kiv.Output();
    kiv.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\ngo searchmoves e1h1 depth 2\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove e1g1\n")) << kiv.Output();
    kiv.Send("position startpos\ngo perft 2\n");
    EXPECT_TRUE(kiv.WaitFor("a2a3: 20\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("g1h3: 20\n\nNodes searched: 400\n\n")) << kiv.Output();
    kiv.Send("go perft 0\ngo perft x\ngo perft 3 4\n");
    for (int i = 0; i < 3; i++) EXPECT_TRUE(kiv.WaitFor("info string error: go perft needs one depth, 1 to 12\n"));
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(Chess960Uci, BadPositionsAreRefusedAndChangeNothing) {
    const char* cases[][3] = {
        {"true", "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BN1KR w HFhf - 2 9",
         "illegal FEN (a castling right without its rook)"},
        {"true", "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQKBNRKR w HFhf - 2 9",
         "illegal FEN (each side needs exactly one king)"},
        {"true", "position fen 4k3/8/8/8/8/8/8/R3KRR1 w GF - 0 1", "illegal FEN (two castling rights on one wing)"},
        {"true", "position fen 4k3/8/8/8/8/8/8/RK5R w HA - 0 1 moves b1c1 e8d8 c1b1 d8e8 b1h1",
         "b1h1 (move 5 of the list) is not a legal move"},
        {"false", "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         "illegal FEN (a castling right without its king and rook at home; a Chess960 position needs UCI_Chess960 "
         "set to true)"},
        {"false", "position fen 4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1",
         "illegal FEN (a castling right that standard chess does not have; a Chess960 position needs UCI_Chess960 "
         "set to true)"},
    };
    KivSession kiv;
    StartUci(kiv);
    for (const auto& c : cases) {
        kiv.Send("setoption name UCI_Chess960 value " + std::string(c[0]) + "\nposition fen " + CastlingMates +
                 "\n" + c[1] + "\nisready\n");
        EXPECT_TRUE(kiv.WaitFor(std::string("info string error: ") + c[2])) << c[1] << kiv.Output();
        EXPECT_TRUE(kiv.WaitFor("the position is unchanged\nreadyok\n")) << c[1];
    }
    kiv.Send("setoption name UCI_Chess960 value true\nposition fen " + CastlingMates + "\ngo depth 2\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove g1h1\n")) << kiv.Output();
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

void StartXboard(KivSession& kiv) {
    kiv.Send("xboard\nprotover 2\n");
    ASSERT_TRUE(kiv.WaitFor("variants=\"normal,fischerandom\"\n"));
    ASSERT_TRUE(kiv.WaitFor("feature done=1\n"));
}

TEST(Chess960Xboard, FischerandomTakesEitherFenAndCastlesAsOO) {
    KivSession kiv;
    StartXboard(kiv);
    kiv.Send("new\nvariant fischerandom\nsetboard " + CastlingMates + "\nsd 3\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("move O-O\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("1-0 {White mates}\n")) << kiv.Output();
    // The interface's castling in every form it may send, from X-FEN.
    for (const char* castling : {"O-O", "b1h1", "b1g1"}) {
        kiv.Send("new\nvariant fischerandom\nsetboard 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1\nforce\n" + std::string(castling) +
                 "\nd\n");
        EXPECT_TRUE(kiv.WaitFor("# Chess960: 4k3/8/8/8/8/8/8/R4RK1 b - - 0 1\n")) << castling << kiv.Output();
    }
    kiv.Send("new\nvariant fischerandom\nsetboard 4k3/8/8/8/8/8/8/RK5R w HA - 0 1\nforce\nO-O-O\nd\n");
    EXPECT_TRUE(kiv.WaitFor("# Chess960: 4k3/8/8/8/8/8/8/2KR3R b - - 0 1\n")) << kiv.Output();
    // Bad rights: refused, the board kept.
    kiv.Send("setboard 4k3/8/8/8/8/8/8/R3K3 w K - 0 1\nd\n");
    EXPECT_TRUE(kiv.WaitFor("tellusererror Illegal position: 4k3/8/8/8/8/8/8/R3K3 w K - 0 1\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("# Chess960: 4k3/8/8/8/8/8/8/2KR3R b - - 0 1\n")) << kiv.Output();
    // Back to normal chess: that position is refused there.
    kiv.Send("new\nsetboard " + CastlingMates + "\nvariant crazyhouse\n");
    EXPECT_TRUE(kiv.WaitFor("tellusererror Illegal position: " + CastlingMates + "\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("Error (unsupported variant): variant crazyhouse\n")) << kiv.Output();
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
}

TEST(Chess960Console, StartsNumberedAndRandomPositions) {
    KivSession kiv;
    kiv.Send("chess960 518\n");
    EXPECT_TRUE(kiv.WaitFor("Chess960 position 518\n"));
    EXPECT_TRUE(kiv.WaitFor("Chess960: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1\n"));
    kiv.Send("chess960 0\n");
    EXPECT_TRUE(kiv.WaitFor("Chess960: bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1\n"));
    kiv.Send("chess960 random\n");
    EXPECT_FALSE(kiv.WaitForPattern("Chess960 position \\d+\n").empty());
    for (const char* bad : {"chess960 960", "chess960 -1", "chess960 12x", "chess960 1 2"}) {
        kiv.Send(std::string(bad) + "\n");
        EXPECT_TRUE(kiv.WaitFor("Usage: chess960 [<number 0-959>|random]\n")) << bad;
    }
    // The engine mates by castling; a typed O-O castles too.
    kiv.Send("chess960 518\nlevel fixed/1\nepd " + CastlingMates + "\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("O-O#")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("1-0 {White mates}\n")) << kiv.Output();
    kiv.Send("chess960 518\nforce\nepd rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1\nO-O-O\nd\n");
    EXPECT_TRUE(kiv.WaitFor("Chess960: rk2r3/pppppppp/8/8/8/8/PPPPPPPP/2KRR3 b ea - 0 1\n")) << kiv.Output();
    kiv.Send("O-O\nd\n");
    EXPECT_TRUE(kiv.WaitFor("Chess960: r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KRR3 w - - 0 2\n")) << kiv.Output();
    kiv.Send("quit\n");
    kiv.Finish();
}

// A console Chess960 game saved, loaded back and annotated: its variant and
// start position go along; the book and the ECO codes stay out.
TEST(Chess960Console, SavedGamesLoadAndAnnotateFromTheirStart) {
    KivSession kiv;
    kiv.Send("chess960 518\nforce\ne4\ne5\nNf3\nNc6\nBc4\nBc5\nO-O\nd\nsave g.pgn\nbook\ne\nnew\nload g.pgn\nd\n");
    const std::string after = "Chess960: r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b ha - 0 4\n";
    EXPECT_TRUE(kiv.WaitFor(after)) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("No book in Chess960 games.\n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor("Eco code is \n")) << kiv.Output();
    EXPECT_TRUE(kiv.WaitFor(after)) << kiv.Output();
    std::string saved = FileText(kiv.Dir() + "/g.pgn");
    EXPECT_NE(saved.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w "
                         "HAha - 0 1\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O"),
              std::string::npos)
        << saved;
    kiv.Send("level 2000/1\nanno g.pgn w\nquit\n");
    kiv.Finish();
    std::string annotated = FileText(kiv.Dir() + "/g.anno.pgn");
    EXPECT_NE(annotated.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w "
                             "HAha - 0 1\"]\n\n1. e4 {"),
              std::string::npos)
        << annotated;
    EXPECT_NE(annotated.find("4. O-O {"), std::string::npos) << annotated;
}

}  // namespace
