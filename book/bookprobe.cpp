/*
 * Finds book moves by making each legal move and looking up the position it leads to.
 * CollectBookMoves fills two parallel arrays, SortBookMoves reorders them together, and
 * BookWeights turns the counts into chances. ChooseBookMove draws from these chances and
 * ShowBookMoves prints them, both through WeighedCandidates.
 */
#include "book/bookprobe.h"

#include <utility>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/status.h"
#include "book/learning.h"
#include "base/output.h"

namespace {

uint32_t Games(const BookCandidate& c) { return uint32_t(c.wins) + uint32_t(c.losses) + uint32_t(c.draws); }

// Average rating of the players who chose the move, 0 without ratings.
uint32_t AverageElo(const BookCandidate& c) {
    // The sum is read as unsigned because it may pass the largest signed int.
    return c.eloCount ? uint32_t(c.eloSum) / uint32_t(c.eloCount) : 0;
}

// The candidates of p, sorted and weighed; returns their count.
int WeighedCandidates(Databases& databases, Position* p, int* moves, BookCandidate* candidates, double* weights) {
    int count = 0;
    CollectBookMoves(databases, p, &count, moves, candidates);
    SortBookMoves(moves, count, candidates);
    BookWeights(candidates, weights, count);
    return count;
}

}  // namespace

bool BookLookup(LazyDatabase& book, uint64_t key, BookRecord* record) {
    KeyValueDb* db = UseDatabase(book);
    unsigned char bytes[BookRecordSize];
    if (!db || GetRecord(db, key, bytes, BookRecordSize) != 0) return false;
    *record = DecodeBookRecord(bytes);
    return true;
}

// A record counts results for the side that moved into the position, so after the move its wins
// are those of the side to move in p.
void CollectBookMoves(Databases& databases, Position* p, int* count, int* moves, BookCandidate* candidates) {
    if (!HistoryHasRoom(p)) return;
    int legal[MaxMoves];
    int legalCount = GenLegal(p, legal);
    bool hasHistory = p->Ply > 0;
    for (int i = 0; i < legalCount && *count < MaxBookCandidates; i++) {
        int move = legal[i];
        MakeMove(p, move);
        BookRecord book;
        LearnRecord learn{0, 0};
        bool found = false;
        // Repeating a position of the game (or reaching the fifty-move
        // limit) is never a book move.
        if (!hasHistory || !Repetitions(p, false)) {
            found = BookLookup(databases.book, p->HashKey, &book);
            if (found && !LearnLookup(databases.learn, p->HashKey, &learn)) learn = LearnRecord{0, 0};
        }
        // Taken back before the test below, so p is restored whether or not the move was found.
        UnmakeMove(p, move);
        if (!found) continue;
        moves[*count] = move;
        candidates[*count] = {book.wins, book.losses, book.draws, book.eloSum, book.eloCount, learn.flags, learn.value};
        ++*count;
    }
}

void SortBookMoves(int* moves, int count, BookCandidate* candidates) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; i++) {
            // Equal counts must not be swapped: besides losing their order, two equal neighbours
            // would trade places forever.
            if (Games(candidates[i]) >= Games(candidates[i + 1])) continue;
            std::swap(candidates[i], candidates[i + 1]);
            std::swap(moves[i], moves[i + 1]);
            swapped = true;
        }
    }
}

// A weight is the average rating times (2 * wins + draws), scaled to sum to 1. Take unrated moves
// of 60 wins, 20 losses, 20 draws and of 30, 30, 40: the threshold is 200 / 16 = 12, the weights
// are 280000 and 200000, and the chances about 0.58 and 0.42.
void BookWeights(const BookCandidate* candidates, double* weights, int count) {
    uint64_t total = 0;
    for (int i = 0; i < count; i++) total += Games(candidates[i]);
    // Moves with at most a sixteenth of the games are never played.
    uint64_t threshold = total / 16;
    double sum = 0;
    for (int i = 0; i < count; i++) {
        const BookCandidate& c = candidates[i];
        double weight = 0;
        if (Games(c) > threshold) {
            // Unrated moves count as 2000, since the 0 from AverageElo would rule them out.
            uint32_t elo = c.eloCount ? AverageElo(c) : 2000;
            weight = double(elo) * (2.0 * uint32_t(c.wins) + uint32_t(c.draws));
        }
        if (c.learnFlags & LearnPreferred) weight *= 2;
        // Comes after the doubling, so an avoided mark beats a preferred one. A move without a win
        // is dropped even if it has draws.
        if ((c.learnFlags & LearnAvoided) || c.wins == 0) weight = 0;
        weights[i] = weight;
        sum += weight;
    }
    if (sum > 0)
        for (int i = 0; i < count; i++) weights[i] /= sum;
}

int ChooseBookMove(Databases& databases, Position* p) {
    // The draw comes first, so that every probe moves the generator on. The
    // top 53 bits make a double below 1 exactly.
    double u = double(Random64() >> 11) * 0x1p-53;
    int moves[MaxBookCandidates];
    BookCandidate candidates[MaxBookCandidates];
    double weights[MaxBookCandidates];
    int count = WeighedCandidates(databases, p, moves, candidates, weights);
    int last = 0;
    for (int i = 0; i < count; i++) {
        // Without this skip, a draw of exactly 0 would return an unplayable first move.
        if (weights[i] <= 0) continue;
        last = moves[i];
        // With weights 0.6 and 0.4, u = 0.7 leaves 0.1 after the first move and falls below 0 at
        // the second, which is chosen.
        u -= weights[i];
        if (u <= 0) return moves[i];
    }
    // Rounding may leave the weights a hair short of 1.
    return last;
}

void ShowBookMoves(Databases& databases, Position* p) {
    int moves[MaxBookCandidates];
    BookCandidate candidates[MaxBookCandidates];
    double weights[MaxBookCandidates];
    int count = WeighedCandidates(databases, p, moves, candidates, weights);
    Print(0, "\tmove    count  win loss draw av. elo prop\n");
    for (int i = 0; i < count; i++) {
        const BookCandidate& c = candidates[i];
        uint64_t n = Games(c);
        // The product is formed in 64 bits so large counts cannot overflow. Shares are cut, not
        // rounded: 1 of 3 games shows as 33.
        auto percent = [n](int32_t part) { return n ? int(100 * uint64_t(uint32_t(part)) / n) : 0; };
        char mark = (c.learnFlags & LearnAvoided) ? '?' : (c.learnFlags & LearnPreferred) ? '!' : ' ';
        Print(0, "\t%5s%c %6u %3d%% %3d%% %3d%% %5u %3.f\n", MoveToSAN(p, moves[i]), mark, unsigned(n),
              percent(c.wins), percent(c.losses), percent(c.draws), AverageElo(c), 100 * weights[i]);
    }
    Print(0, "\n");
}
