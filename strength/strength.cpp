#include "strength/strength.h"

#include <algorithm>
#include <random>

#include "base/output.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/report.h"
#include "search/rootmoves.h"
#include "strength/choice.h"

StrengthSetting strengthSetting;

namespace {

uint64_t Seed() {
    if (strengthSetting.seed) return strengthSetting.seed;
    static const uint64_t runSeed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    return runSeed;
}

bool IsLegal(Position* p, int move) { return move && MoveIsValid(p, move) && LegalAfterMake(p, move); }

// The lines the search established in p, best first as it left them, each
// root move once, at most count of them.
int FoundLines(Position* p, int count, CandidateLine* found, int* index) {
    int n = 0;
    for (int i = 0; i < count; i++) {
        const PrincipalVariation& line = searchLines[i];
        if (line.length == 0 || !IsLegal(p, line.moves[0])) continue;
        bool seen = false;
        for (int j = 0; j < n; j++) seen = seen || found[j].move == line.moves[0];
        if (seen) continue;
        found[n] = {line.moves[0], line.score};
        index[n++] = i;
    }
    return n;
}

// The reply the chosen line expects, or none.
int ExpectedReply(const PrincipalVariation& line) {
    return line.length > 2 || (line.length == 2 && !line.endsIllegal) ? line.moves[1] : 0;
}

}  // namespace

int ThinkAtStrength(Position* p) {
    if (!strengthSetting.limited || (searchMode != ModeNormal && searchMode != ModePonder)) return Think(p);
    const StrengthLevel level = LevelForElo(strengthSetting.elo);
    const uint64_t key = p->HashKey;
    const uint64_t seed = Seed();

    // The level is calibrated on one thread.
    searchLimits.iterationNodes = level.nodes;
    searchLimits.threads = 1;
    double jitter = 0.5 + StrengthDraw(seed, key, DrawThinkTime);
    searchLimits.thinkShare = std::min(level.thinkShare * jitter, 1.0);
    const int shownLines = SearchLines();
    SetSearchLines(std::max(level.lines, shownLines));

    int move = Think(p);

    searchLimits.iterationNodes = 0;
    searchLimits.threads = 0;
    searchLimits.thinkShare = 0;
    SetSearchLines(shownLines);

    CandidateLine found[MaxSearchLines];
    int index[MaxSearchLines];
    int count = FoundLines(p, std::min(level.lines, MaxSearchLines), found, index);
    if (!move || count == 0) return move;
    int chosen = ChooseLine(found, count, level, StrengthDraw(seed, key, DrawLine));
    const PrincipalVariation& line = searchLines[index[chosen]];
    if (found[chosen].move != move) {
        ponderMove = ExpectedReply(line);
        Print(LogOnly, "Strength %d: line %d of %d, %s, %d against %d\n", strengthSetting.elo, index[chosen] + 1,
              count, MoveToSAN(p, found[chosen].move), found[chosen].score, searchLines[0].score);
    }
    return found[chosen].move;
}
