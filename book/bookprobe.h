// Choosing and listing book moves. The book holds positions, not moves: the
// candidates of a position are its legal moves that lead to a book position.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"
#include "database/databases.h"
#include "book/bookrecord.h"

struct BookCandidate {
    int32_t wins, losses, draws, eloSum, eloCount;  // the book record after the move
    int32_t learnFlags;  // LearnPreferred, LearnAvoided
    int32_t learnValue;  // carried, not used
};

// Every legal move may be a candidate.
constexpr int MaxBookCandidates = MaxMoves;

// The record of a position key in the book; false when there is none or no
// book.
bool BookLookup(LazyDatabase& book, uint64_t key, BookRecord* record);
// Appends to moves and candidates (from *count on) the legal moves of p
// that lead to book positions, leaving out moves that would repeat a
// position of the game, with their learned marks. p is left as it was.
void CollectBookMoves(Databases& databases, Position* p, int* count, int* moves, BookCandidate* candidates);
// Orders the candidates by games played, most first; ties keep their order.
void SortBookMoves(int* moves, int count, BookCandidate* candidates);
// The chance of each candidate; they sum to 1 when any move is playable.
void BookWeights(const BookCandidate* candidates, double* weights, int count);
// A legal book move for the side to move, drawn by weight, or 0.
int ChooseBookMove(Databases& databases, Position* p);
// Prints the candidates of p with their statistics.
void ShowBookMoves(Databases& databases, Position* p);
