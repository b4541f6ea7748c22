#include "strength/level.h"

#include <algorithm>
#include <cmath>

namespace {

struct LevelRow {
    int elo;
    StrengthLevel level;
};

// The rows the Elo of a setting is interpolated between (node budgets on a
// logarithmic scale). Each row's Elo is the rating it was measured at in
// games at 60 s + 0.6 s against Stockfish 15.1's own limited levels, or,
// below their lowest (1350), against a row measured so (the README's table).
// The three lowest budgets are spent within the first iteration, so those
// rows search LeastIterations iterations and differ by their choice and pause.
// The last row's budget is about what full strength searches in a move at that
// time control; at MaxElo itself no budget applies.
constexpr LevelRow LevelRows[] = {
    {MinElo, {40, 8, 700, 6000, 0.30}},
    {990, {40, 6, 400, 4000, 0.35}},
    {1120, {205, 6, 260, 2900, 0.43}},
    {1280, {1000, 5, 160, 2000, 0.50}},
    {1480, {5500, 4, 93, 1300, 0.58}},
    {1630, {35000, 3, 50, 800, 0.65}},
    {1780, {245000, 3, 23, 375, 0.73}},
    {MaxElo, {8000000, 1, 0, 0, 0.80}},
};
constexpr int RowCount = sizeof LevelRows / sizeof LevelRows[0];

static_assert(LevelRows[0].elo == MinElo && LevelRows[RowCount - 1].elo == MaxElo);

constexpr bool RowsAscend() {
    for (int i = 1; i < RowCount; i++)
        if (LevelRows[i].elo <= LevelRows[i - 1].elo || LevelRows[i].level.nodes < LevelRows[i - 1].level.nodes)
            return false;
    return true;
}
static_assert(RowsAscend(), "rows in ascending Elo, none with a smaller budget than the row below");

double Between(double low, double high, double t) { return low + (high - low) * t; }

}  // namespace

StrengthLevel LevelForElo(int elo) {
    elo = std::clamp(elo, MinElo, MaxElo);
    if (elo == MaxElo) return {0, 1, 0, 0, 0};
    int i = 1;
    while (LevelRows[i].elo < elo) i++;
    const LevelRow& low = LevelRows[i - 1];
    const LevelRow& high = LevelRows[i];
    double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    StrengthLevel a = low.level, b = high.level;
    double nodes = std::exp(Between(std::log(static_cast<double>(a.nodes)), std::log(static_cast<double>(b.nodes)), t));
    return {std::llround(nodes), static_cast<int>(std::lround(Between(a.lines, b.lines, t))),
            static_cast<int>(std::lround(Between(a.spread, b.spread, t))),
            static_cast<int>(std::lround(Between(a.maxLoss, b.maxLoss, t))), Between(a.thinkShare, b.thinkShare, t)};
}
