#include "eval/pawns.h"

#include "eval/caches.h"
#include "eval/relative.h"

namespace {

constexpr int IsolatedPawn[8] = {-70, -80, -90, -100, -100, -90, -80, -70};
// Indexed by a number of files (0..3); the fifth entry is never reached.
constexpr int ShelterNoOwnPawn[5] = {0, 4, 7, 9, 11};
constexpr int ShelterNoEnemyPawn[5] = {0, 2, 3, 4, 5};
constexpr int ShelterNoPawn[5] = {0, 8, 13, 16, 19};

// Score of Side's pawns from Side's point of view; collects its passers.
template <int Side>
int PawnsOf(const Position* p, const int* pawnSquare, BitBoard* passed) {
    const BitBoard own = p->Pieces[Side][Pawn], enemy = p->Pieces[Side ^ 1][Pawn];
    int s = 0;
    for (BitBoard b = own; b; b &= b - 1) {
        int sq = AnySquare(b), f = FileOf(sq);
        s += pawnSquare[sq];
        if (!(PassedMask<Side>(sq) & enemy)) *passed |= SetMask[sq];
        if (FileAhead<Side>(sq) & own) s -= 70;  // only the rear pawn of a doubled pair
        if (!(AdjacentFiles[f] & own))
            s += IsolatedPawn[f];
        else if (!(AdjacentAtOrBehind<Side>(sq) & own) && (p->AttacksTo[sq + Forward<Side>] & enemy))
            s -= (FileAhead<Side>(sq) & enemy) ? 70 : 100;  // backward
        if (f < 7 && (own & SetMask[sq + 1])) s += 15;  // duo, counted by its left pawn
    }
    return s;
}

// How many of the four files from firstFile on hold a pawn of the set.
int FilesHolding(BitBoard pawns, int firstFile) {
    int count = 0;
    for (int f = firstFile; f < firstFile + 4; f++) count += (pawns & FileMask[f]) != 0;
    return count;
}

// +100 / -100 to the side whose pawns stand on more of the four files from
// firstFile, when the other wing's pawn counts differ.
int WingMajority(BitBoard white, BitBoard black, BitBoard otherWing, int firstFile) {
    if (CountBits(white & otherWing) == CountBits(black & otherWing)) return 0;
    int w = FilesHolding(white, firstFile), b = FilesHolding(black, firstFile);
    return w > b ? 100 : w < b ? -100 : 0;
}

// 0 with a pawn of Side on its second rank of file f, 1 with one on its
// third rank instead, else 2.
template <int Side>
int ShelterRank(BitBoard pawns, int f) {
    if (pawns & SetMask[Relative<Side>(8 + f)]) return 0;
    if (pawns & SetMask[Relative<Side>(16 + f)]) return 1;
    return 2;
}

// Fills shelter[white], shelter[black] from the three files from firstFile.
void Shelter(BitBoard white, BitBoard black, int firstFile, signed char* shelter) {
    int open = 0, noWhite = 0, noBlack = 0, whiteRanks = 0, blackRanks = 0;
    for (int f = firstFile; f < firstFile + 3; f++) {
        bool w = white & FileMask[f], b = black & FileMask[f];
        if (!w && !b) {
            open++;
            continue;
        }
        if (w)
            whiteRanks += ShelterRank<White>(white, f);
        else
            noWhite++;
        if (b)
            blackRanks += ShelterRank<Black>(black, f);
        else
            noBlack++;
    }
    shelter[White] = static_cast<signed char>(ShelterNoOwnPawn[noWhite] + ShelterNoEnemyPawn[noBlack] +
                                              ShelterNoPawn[open] + whiteRanks);
    shelter[Black] = static_cast<signed char>(ShelterNoEnemyPawn[noWhite] + ShelterNoOwnPawn[noBlack] +
                                              ShelterNoPawn[open] + blackRanks);
}

int PawnFlags(BitBoard white, BitBoard black) {
    int flags = 0;
    if ((white | black) & FilesEtoH) flags |= PawnsOnFilesEtoH;
    if ((white | black) & FilesAtoD) flags |= PawnsOnFilesAtoD;
    if ((white & MaskF2G3H2) == MaskF2G3H2) flags |= WhiteF2G3H2;
    if ((white & MaskA2B3C2) == MaskA2B3C2) flags |= WhiteA2B3C2;
    if ((black & MaskF7G6H7) == MaskF7G6H7) flags |= BlackF7G6H7;
    if ((black & MaskA7B6C7) == MaskA7B6C7) flags |= BlackA7B6C7;
    if ((white & SetMask[27]) && (black & SetMask[35])) flags |= WhiteD4BlackD5;
    return flags;
}

}  // namespace

int ComputePawnStructure(const Position* p, const Evaluator& e, PawnInfo* info) {
    const BitBoard white = p->Pieces[White][Pawn], black = p->Pieces[Black][Pawn];
    info->whitePassed = info->blackPassed = 0;
    int s = PawnsOf<White>(p, e.pawnSquare[White], &info->whitePassed) -
            PawnsOf<Black>(p, e.pawnSquare[Black], &info->blackPassed);
    s += WingMajority(white, black, FilesEtoH, 0) + WingMajority(white, black, FilesAtoD, 4);
    Shelter(white, black, 5, &info->shelter[0]);  // files f, g, h
    Shelter(white, black, 0, &info->shelter[2]);  // files a, b, c
    info->pawnFlags = PawnFlags(white, black);
    return s;
}

int PawnStructure(const Position* p, const Evaluator& e, PawnInfo* info) {
    Cache<PawnEntry>& hash = e.caches->pawns;
    ++hash.probes;
    PawnEntry entry;
    if (hash.Probe(p->PawnKey, e.cachePart, &entry)) {
        ++hash.hits;
        *info = entry.info;
        return entry.score;
    }
    entry.score = ComputePawnStructure(p, e, info);
    entry.info = *info;
    hash.Store(p->PawnKey, e.cachePart, entry);
    return entry.score;
}
