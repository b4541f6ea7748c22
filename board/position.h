// The position record with its incrementally kept attack sets and history.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int GameLogSize = 1000;

constexpr const char* InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// One history entry: the position at its index and the move made from it.
struct GameLogEntry {
    int Move;
    int Captured;  // signed board code of the piece the move took
    int Castle;
    int EnPassant;
    int Reversible;  // plies since the last irreversible move or null move
    uint64_t HashKey;
    uint64_t PawnKey;
    // AttacksFrom of the move's from and to squares before it, which the
    // take-back restores instead of recomputing them.
    BitBoard MoverAttacks;
    BitBoard VictimAttacks;
};

// The two wings a side castles to: short toward the h-file, long toward the a-file.
constexpr int ShortWing = 0;
constexpr int LongWing = 1;

// How each side castles on each wing, fixed when the position is set up
// (moves only take rights away): the square of the rook the right belongs
// to, the castling move word (the king's from and to squares), the squares
// that must be empty but for that king and rook, the squares the king
// passes or reaches that no enemy piece may attack, and per square the
// rights that a move from or to it keeps (a rook that leaves its square, or
// is taken there, ends its right). Standard chess keeps its rooks in the
// corners; Chess960 has them on any file.
struct CastlingRules {
    int RookSquare[2][2];
    int Word[2][2];
    BitBoard MustBeEmpty[2][2];
    BitBoard MustBeSafe[2][2];
    signed char Keeps[64];
};

struct Position {
    BitBoard AttacksFrom[64];  // squares attacked by the piece on each square
    BitBoard AttacksTo[64];    // squares of the pieces attacking each square
    BitBoard Pieces[2][7];     // [side][0] all pieces, [side][type] by type
    BitBoard Sliders;
    signed char Board[64];
    int Ply;
    int Castle;
    int EnPassant;
    int ToMove;
    uint64_t HashKey;
    uint64_t PawnKey;
    int Material[2];
    int NonPawnMaterial[2];
    GameLogEntry* GameLog;  // GameLogSize entries, owned
    GameLogEntry* LogTop;   // GameLog + Ply
    int KingSq[2];
    int PieceTypes[2];  // bit type-1 set when the side has a piece of that type
    bool Chess960;      // the variant: castling rooks on any file, Shredder-FEN written
    CastlingRules Castling;
};

// The EPD "bm" and "am" moves of a text, each list ending with 0.
constexpr int EpdMoveListSize = 256;
struct EpdMoves {
    int best[EpdMoveListSize];
    int avoid[EpdMoveListSize];
};

// A new position from FEN or EPD text, of standard chess or Chess960; the
// caller owns it (FreePosition). The text's bm and am moves are announced,
// and go to *moves when it is given.
Position* NewPosition(const char* text, bool chess960 = false, EpdMoves* moves = nullptr);
// An independent copy with its own history.
Position* CopyPosition(const Position* p);
void FreePosition(Position* p);
// Sets up p from text in the variant of p->Chess960. Castling rights that the
// board does not bear out are dropped (FenError tells why). The bm and am
// moves as for NewPosition.
void SetupPosition(Position* p, const char* text, EpdMoves* moves = nullptr);
// Rebuilds every derived field from Board, the two colour sets, Castle,
// EnPassant, ToMove, Chess960 and the castling rook squares (a standard
// position has its rooks in the corners).
void RecomputePosition(Position* p);
// Prints the board diagram with the hash key, the material and the index
// beside it, and beside the first rank firstRankNote (the layers above add
// what they know of the position there), or nothing when it is null.
void ShowBoard(const Position* p, const char* firstRankNote);
// Whether set-up may put the piece (signed code) on sq: never a pawn on the
// first or last rank, and no more of a kind than a game can reach (one king,
// eight pawns, promoted pieces only in place of pawns, sixteen in all).
// This also bounds the length of every move list.
bool MayPlacePiece(const Position* p, int sq, int code);

// Game moves stop here, so that a search (at most 63 plies) and the
// principal-variation walk always find room in the history.
constexpr int MaxGamePly = GameLogSize - 100;

// True when one more move (game or search) fits in the history.
inline bool HistoryHasRoom(const Position* p) { return p->Ply < GameLogSize - 1; }
