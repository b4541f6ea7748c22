#include "strength/choice.h"

#include <cmath>

#include "search/rootmoves.h"

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

int ChooseLine(const CandidateLine* lines, int count, const StrengthLevel& level, double draw) {
    if (count > MaxSearchLines) count = MaxSearchLines;
    int best = 0;
    for (int i = 1; i < count; i++)
        if (lines[i].score > lines[best].score) best = i;
    if (level.spread <= 0) return best;
    double weights[MaxSearchLines];
    double total = 0;
    for (int i = 0; i < count; i++) {
        long long loss = static_cast<long long>(lines[best].score) - lines[i].score;
        weights[i] = i == best ? 1.0 : loss > level.maxLoss ? 0.0 : std::exp(-static_cast<double>(loss) / level.spread);
        total += weights[i];
    }
    double target = draw * total;
    for (int i = 0; i < count; i++) {
        if (target < weights[i]) return i;
        target -= weights[i];
    }
    return best;
}

double StrengthDraw(uint64_t seed, uint64_t positionKey, DrawPurpose purpose) {
    // Chained, so that no two of the three inputs can trade places.
    uint64_t x = Mix(Mix(Mix(seed) + positionKey) + purpose);
    // The top 53 bits as a fraction.
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}
