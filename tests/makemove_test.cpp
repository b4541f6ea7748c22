#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/chess960.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board_fixture.h"
#include "random_games.h"

namespace {

// A text that names no move is reported with EXPECT, because ASSERT cannot be used in a function
// that returns a value.
int San(Position* p, const char* text) {
    int move = ParseSAN(text, p);
    EXPECT_NE(move, 0) << text;
    return move;
}

// The squares a piece attacks, by stepping along its lines on the board: an
// independent reference for the attack sets, which the rebuild shares code with.
BitBoard NaiveAttacks(const Position* p, int sq) {
    // Indexed by piece type, as {file, rank} steps. The first two rows stay empty: callers pass no
    // empty square, and pawns are handled before the table is used.
    static const int steps[7][8][2] = {
        {}, {},
        {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}},
        {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}},
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}},
        {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}},
        {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}},
    };
    int code = p->Board[sq], type = abs(code);
    BitBoard attacks = 0;
    if (type == Pawn) {
        // White pieces have positive codes and attack up the board, Black's pawns down it. The
        // bounds test keeps edge pawns from wrapping: from a4, file -1 on the fifth rank would
        // give 4 * 8 - 1 = 31, which is h4.
        int dr = code > 0 ? 1 : -1;
        for (int df : {-1, 1}) {
            int f = FileOf(sq) + df, r = RankOf(sq) + dr;
            if (f >= 0 && f < 8 && r >= 0 && r < 8) attacks |= SetMask[r * 8 + f];
        }
        return attacks;
    }
    bool slides = type == Bishop || type == Rook || type == Queen;
    for (const auto& step : steps[type]) {
        // Rows with four directions are padded with {0, 0}, a step that would add the piece's own
        // square.
        if (!step[0] && !step[1]) continue;
        for (int f = FileOf(sq) + step[0], r = RankOf(sq) + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += step[0], r += step[1]) {
            attacks |= SetMask[r * 8 + f];
            // The first occupied square still counts as attacked, whichever side stands there, and
            // then ends the ray. Knights and kings stop after one step.
            if (!slides || p->Board[r * 8 + f]) break;
        }
    }
    return attacks;
}

// Every field MakeMove keeps incrementally equals what a rebuild from the
// board gives, the key included: a position has one key however reached.
void ExpectMatchesRebuild(const Position* p, bool naive = false) {
    // The rebuild works on a copy, so the position under test is left as MakeMove made it.
    Position* fresh = CopyPosition(p);
    RecomputePosition(fresh);
    for (int s = 0; s < 64; s++) {
        ASSERT_EQ(p->AttacksFrom[s], fresh->AttacksFrom[s]) << "AttacksFrom " << s;
        ASSERT_EQ(p->AttacksTo[s], fresh->AttacksTo[s]) << "AttacksTo " << s;
        // The rebuild could share an error in the attack sets with MakeMove, so they are also
        // derived from the board alone. This loops over all pairs of squares, hence the switch.
        if (!naive) continue;
        ASSERT_EQ(p->AttacksFrom[s], p->Board[s] ? NaiveAttacks(p, s) : 0) << "attacks of the piece on " << s;
        BitBoard attackers = 0;
        for (int t = 0; t < 64; t++)
            if (p->AttacksFrom[t] & SetMask[s]) attackers |= SetMask[t];
        // AttacksTo is AttacksFrom turned around: bit t is set in AttacksTo[s] just when bit s is
        // set in AttacksFrom[t].
        ASSERT_EQ(p->AttacksTo[s], attackers) << "attackers of " << s;
    }
    for (int side = 0; side < 2; side++) {
        for (int t = 0; t < 7; t++) ASSERT_EQ(p->Pieces[side][t], fresh->Pieces[side][t]);
        ASSERT_EQ(p->Material[side], fresh->Material[side]);
        ASSERT_EQ(p->NonPawnMaterial[side], fresh->NonPawnMaterial[side]);
        ASSERT_EQ(p->PieceTypes[side], fresh->PieceTypes[side]);
        ASSERT_EQ(p->KingSq[side], fresh->KingSq[side]);
    }
    ASSERT_EQ(p->Sliders, fresh->Sliders);
    ASSERT_EQ(p->PawnKey, fresh->PawnKey);
    ASSERT_EQ(p->HashKey, fresh->HashKey);
    FreePosition(fresh);
}

// The whole position equals the snapshot taken before a move and its takeback.
void ExpectSameAs(const Position* p, const Position& before, const GameLogEntry* logBefore) {
    ASSERT_EQ(0, memcmp(p->AttacksFrom, before.AttacksFrom, sizeof before.AttacksFrom));
    ASSERT_EQ(0, memcmp(p->AttacksTo, before.AttacksTo, sizeof before.AttacksTo));
    ASSERT_EQ(0, memcmp(p->Pieces, before.Pieces, sizeof before.Pieces));
    ASSERT_EQ(0, memcmp(p->Board, before.Board, sizeof before.Board));
    ASSERT_EQ(p->Sliders, before.Sliders);
    ASSERT_EQ(p->Ply, before.Ply);
    ASSERT_EQ(p->Castle, before.Castle);
    ASSERT_EQ(p->EnPassant, before.EnPassant);
    ASSERT_EQ(p->ToMove, before.ToMove);
    ASSERT_EQ(p->HashKey, before.HashKey);
    ASSERT_EQ(p->PawnKey, before.PawnKey);
    ASSERT_EQ(0, memcmp(p->Material, before.Material, sizeof before.Material));
    ASSERT_EQ(0, memcmp(p->NonPawnMaterial, before.NonPawnMaterial, sizeof before.NonPawnMaterial));
    ASSERT_EQ(0, memcmp(p->KingSq, before.KingSq, sizeof before.KingSq));
    ASSERT_EQ(0, memcmp(p->PieceTypes, before.PieceTypes, sizeof before.PieceTypes));
    ASSERT_EQ(p->LogTop, before.LogTop);
    ASSERT_EQ(0, memcmp(p->GameLog, logBefore, p->Ply * sizeof(GameLogEntry)));
    ASSERT_EQ(p->LogTop->Reversible, logBefore[p->Ply].Reversible);
    ASSERT_EQ(p->Chess960, before.Chess960);
    ASSERT_EQ(0, memcmp(&p->Castling, &before.Castling, sizeof before.Castling));
}

// Plays random legal games from the starts, checking after every move and
// null move that the position equals a fresh rebuild and that the takeback
// restores it; the number of moves checked.
int CheckRandomGames(const std::vector<std::string>& starts, bool chess960, int games, int plies) {
    int steps = 0;
    for (int game = 0; game < games; game++) {
        const std::string& fen = starts[game % starts.size()];
        std::mt19937_64 random(game);
        PositionPtr p(NewPosition(fen.c_str(), chess960));
        std::vector<GameLogEntry> log(GameLogSize);
        for (int ply = 0; ply < plies; ply++) {
            int moves[MaxMoves];
            int count = GenLegal(p.get(), moves);
            if (!count) break;
            int move = moves[random() % count];
            Position before = *p;
            memcpy(log.data(), p->GameLog, (p->Ply + 1) * sizeof(GameLogEntry));
            MakeMove(p.get(), move);
            ExpectMatchesRebuild(p.get(), ply % 8 == 0);
            UnmakeMove(p.get(), move);
            ExpectSameAs(p.get(), before, log.data());
            if (random() % 16 == 0 && !InCheck(p.get(), p->ToMove)) {
                MakeNullMove(p.get());
                ExpectMatchesRebuild(p.get());
                UnmakeNullMove(p.get());
                ExpectSameAs(p.get(), before, log.data());
            }
            MakeMove(p.get(), move);
            steps++;
            if (testing::Test::HasFatalFailure()) return steps;
        }
    }
    return steps;
}

TEST(MakeMove, RandomGamesKeepEveryFieldExactAndTakeBacksRestoreIt) {
    const std::vector<std::string> starts = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "8/PPP4k/8/8/3pP3/8/4Kppp/8 b - e3",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
    };
    EXPECT_GT(CheckRandomGames(starts, false, 2000, 150), 100000);
}

// The same in Chess960, from start positions and from positions whose
// castlings move king and rook in every way they can: side by side, onto
// each other's squares, one of them not at all.
TEST(MakeMove, Chess960GamesKeepEveryFieldExactAndTakeBacksRestoreIt) {
    std::vector<std::string> starts = {
        "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1",
        "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb - 0 1",
        "2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1",
        "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
        "1rkr4/pppppppp/8/8/8/8/PPPPPPPP/1RKR4 w DBdb - 0 1",
        "5kr1/8/8/8/8/8/8/5KR1 w Gg - 0 1",
        "2rk4/8/8/8/8/8/8/2RK4 w Cc - 0 1",
        "4k1rr/8/8/8/8/8/8/4K1RR w Gg - 0 1",
        "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1",
    };
    for (int number : {0, 1, 2, 100, 333, 517, 518, 700, 958, 959}) starts.push_back(Chess960StartFen(number));
    EXPECT_GT(CheckRandomGames(starts, true, 1500, 150), 80000);
}

// The squares a set of one side's pieces attacks (pawns by shifts, the
// others by their attack sets) are those the pieces' own sets give, for any
// subset: all pieces, pawns alone, and all but the pawns on one rank.
TEST(AttackSets, AttackedByIsTheUnionOfThePiecesAttacks) {
    int positions = 0;
    for (uint64_t seed = 1; seed <= 40; seed++) {
        RandomGame(seed, 200, [&](Position* p, int) {
            positions++;
            for (int side = White; side <= Black; side++) {
                const BitBoard all = p->Pieces[side][0], pawns = p->Pieces[side][Pawn];
                // The rank whose pawns are left out rotates with the position counter, so all
                // eight ranks get their turn.
                for (BitBoard pieces : {all, pawns, all & ~(pawns & RankMask[positions % 8])}) {
                    BitBoard expected = 0;
                    for (int sq = 0; sq < 64; sq++)
                        if (pieces & SetMask[sq]) expected |= p->AttacksFrom[sq];
                    ASSERT_EQ(AttackedBy(p, side, pieces), expected) << "seed " << seed << " side " << side;
                }
            }
        });
    }
    // Over 40 seeds this asks for more than 100 positions a game on average.
    EXPECT_GT(positions, 4000);
}

TEST(MakeMove, EnPassantSquareIsSetOnlyWhenAPawnCanTake) {
    PositionPtr p = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    uint64_t keyBefore = p->HashKey;
    MakeMove(p.get(), San(p.get(), "e4"));
    // After e4 no black pawn stands on d4 or f4, so e3 is not recorded.
    EXPECT_EQ(p->EnPassant, 0);
    // No en-passant change: only the pawn and the side to move changed the key.
    EXPECT_EQ(p->HashKey, keyBefore ^ PieceKey[White][Pawn][Sq("e2")] ^ PieceKey[White][Pawn][Sq("e4")] ^ SideKey);
    ASSERT_TRUE(Play(p.get(), {"d5", "e5", "f5"}));
    // White's pawn on e5 stands beside the one that has just reached f5 and can take it on f6.
    EXPECT_EQ(p->EnPassant, Sq("f6"));
    // The key holds the swap from the key of value 0 to that of f6, as a
    // set-up of the same position does.
    Position* rebuilt = CopyPosition(p.get());
    RecomputePosition(rebuilt);
    EXPECT_EQ(p->HashKey, rebuilt->HashKey);
    // Value 0 has a key of its own, so a position without an en-passant square still carries
    // EnPassantKey[0]. The two keys must therefore be swapped, not just one added.
    rebuilt->EnPassant = 0;
    RecomputePosition(rebuilt);
    EXPECT_EQ(p->HashKey, rebuilt->HashKey ^ EnPassantKey[0] ^ EnPassantKey[Sq("f6")]);
    FreePosition(rebuilt);
}

TEST(MakeMove, CastlingMovesKingAndRookAndTheRays) {
    PositionPtr p = Fen("r3k2r/8/8/8/8/8/8/R2QK2R w KQkq -");
    MakeMove(p.get(), CastleShortWord[White]);
    // Castling uses up both of White's rights and leaves Black's alone.
    EXPECT_EQ(p->Castle, BlackShort | BlackLong);
    EXPECT_EQ(p->KingSq[White], Sq("g1"));
    EXPECT_EQ(p->Board[Sq("f1")], Rook);
    EXPECT_EQ(p->Board[Sq("h1")], 0);
    // With the king gone from e1, the queen on d1 sees e1 and the rook on f1, which hides g1.
    // Before the move her ray ended on e1.
    BitBoard queen = p->AttacksFrom[Sq("d1")];
    EXPECT_TRUE(queen & SetMask[Sq("e1")]);
    EXPECT_TRUE(queen & SetMask[Sq("f1")]);
    EXPECT_FALSE(queen & SetMask[Sq("g1")]);
    // Castling does not count as a reversible move; a quiet piece move would have given 1.
    EXPECT_EQ(p->LogTop->Reversible, 0);
}

TEST(MakeMove, CapturesOnRookCornersRemoveTheRights) {
    PositionPtr p = Fen("r3k2r/8/1N6/8/8/6n1/8/R3K2R w KQkq -");
    // The knight takes the a8 rook, which costs Black only the long side; the answer on h1 costs
    // White only the short side.
    MakeMove(p.get(), San(p.get(), "Nxa8"));
    EXPECT_EQ(p->Castle & BlackLong, 0);
    EXPECT_EQ(p->Castle & BlackShort, BlackShort);
    MakeMove(p.get(), San(p.get(), "Nxh1"));
    EXPECT_EQ(p->Castle & WhiteShort, 0);
    EXPECT_EQ(p->Castle & WhiteLong, WhiteLong);
}

TEST(MakeMove, CapturePromotionUpdatesMaterialAndKeys) {
    PositionPtr p = Fen("3r3k/4P3/8/8/8/8/8/4K3 w - -");
    int move = MakeMoveWord(Sq("e7"), Sq("d8"), MoveCapture | MovePromoKnight);
    int materialBefore = p->Material[White], nonPawnBefore = p->NonPawnMaterial[White];
    uint64_t pawnKeyBefore = p->PawnKey;
    MakeMove(p.get(), move);
    EXPECT_EQ(p->Board[Sq("d8")], Knight);
    // A knight worth 3500 replaces a pawn worth 1000, a gain of 2500. The pawn was not in the
    // non-pawn sum, so that one grows by the full 3500.
    EXPECT_EQ(p->Material[White] - materialBefore, 3500 - 1000);
    EXPECT_EQ(p->NonPawnMaterial[White] - nonPawnBefore, 3500);
    // The pawn leaves the pawn key from e7, and nothing enters it, as the new knight is no pawn.
    EXPECT_EQ(p->PawnKey, pawnKeyBefore ^ PieceKey[White][Pawn][Sq("e7")]);
    // Only the king is left, and it counts for nothing.
    EXPECT_EQ(p->Material[Black], 0);
    // MakeMove fills the open entry and then steps LogTop on, so the last move is one below the
    // top. The captured piece keeps its sign: negative for Black.
    EXPECT_EQ((p->LogTop - 1)->Captured, -Rook);
    EXPECT_EQ((p->LogTop - 1)->Move, move);
}

TEST(MakeMove, ReversibleCountsQuietPiecesAndResetsOtherwise) {
    PositionPtr p = Fen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -");
    ASSERT_TRUE(Play(p.get(), {"Rb1", "Kd8"}));
    // Both moves give up castling rights and are still counted; only the pawn move below sets the
    // count back.
    EXPECT_EQ(p->LogTop->Reversible, 2);
    ASSERT_TRUE(Play(p.get(), {"a3"}));
    EXPECT_EQ(p->LogTop->Reversible, 0);
    ASSERT_TRUE(Play(p.get(), {"Ke8"}));
    EXPECT_EQ(p->LogTop->Reversible, 1);
    MakeNullMove(p.get());
    // A null move resets the count too, so repetitions are not sought across it.
    EXPECT_EQ(p->LogTop->Reversible, 0);
    EXPECT_EQ((p->LogTop - 1)->Move, MoveNull);
}

// A set-up text may leave the side not to move in check; taking its king and
// the takeback must leave every field as it was (the king has no type bit).
TEST(MakeMove, TakingAKingInASetUpPositionIsUndoneExactly) {
    PositionPtr p = Fen("4k3/8/8/8/8/8/4R3/4K3 w - -");
    // Built by hand from its squares and flag, so the test does not depend on a generator or
    // parser offering the capture of a king.
    int capture = MakeMoveWord(Sq("e2"), Sq("e8"), MoveCapture);
    Position before = *p;
    MakeMove(p.get(), capture);
    EXPECT_EQ(p->Pieces[Black][King], 0u);
    UnmakeMove(p.get(), capture);
    EXPECT_EQ(p->PieceTypes[Black], before.PieceTypes[Black]);
    EXPECT_EQ(p->PieceTypes[White], before.PieceTypes[White]);
    EXPECT_EQ(p->Pieces[Black][King], before.Pieces[Black][King]);
    EXPECT_EQ(p->HashKey, before.HashKey);
}

TEST(MakeMove, NullMoveSwapsTheEnPassantKeyAndRestoresIt) {
    PositionPtr p = Fen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(Play(p.get(), {"c4"}));
    ASSERT_EQ(p->EnPassant, Sq("c3"));
    uint64_t key = p->HashKey;
    MakeNullMove(p.get());
    // The right to take on c3 lasts one move, so passing ends it. The takeback must bring back
    // both the square and its key.
    EXPECT_EQ(p->EnPassant, 0);
    EXPECT_EQ(p->HashKey, key ^ EnPassantKey[Sq("c3")] ^ EnPassantKey[0] ^ SideKey);
    UnmakeNullMove(p.get());
    EXPECT_EQ(p->HashKey, key);
    EXPECT_EQ(p->EnPassant, Sq("c3"));
}

}  // namespace
