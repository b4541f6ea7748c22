/*
 * Plays a move below full strength by narrowing the search and then choosing among its lines. An
 * unlimited setting, or a mode other than normal and ponder, goes straight to Think. Otherwise the
 * Elo's level sets limits on a copy of the request, and the lines that come back are filtered and
 * one is drawn. Both draws depend on the seed and the position key, so a fixed seed repeats them.
 */
#include "strength/strength.h"

#include <algorithm>
#include <random>

#include "base/output.h"
#include "board/notation.h"
#include "search/driver.h"
#include "strength/choice.h"

namespace {

uint64_t Seed(const StrengthSetting& setting) {
    if (setting.seed) return setting.seed;
    // Drawn once per process, so a setting with seed 0 keeps one seed for the whole run.
    static const uint64_t runSeed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    return runSeed;
}

// The lines the search established (the others have length 0), best
// first as it left them, each root move once: a search stopped in an
// iteration leaves some lines of that iteration and some of the one before.
int FoundLines(const std::vector<PrincipalVariation>& lines, int count, CandidateLine* found, int* index) {
    int n = 0;
    for (int i = 0; i < std::min(count, static_cast<int>(lines.size())); i++) {
        const PrincipalVariation& line = lines[i];
        if (line.length == 0) continue;
        bool seen = false;
        for (int j = 0; j < n; j++) seen = seen || found[j].move == line.moves[0];
        if (seen) continue;
        found[n] = {line.moves[0], line.score};
        // index leads back to the full line: first moves A, A, B give found A, B and index 0, 2.
        index[n++] = i;
    }
    return n;
}

// The reply the chosen line expects, or none.
int ExpectedReply(const PrincipalVariation& line) {
    // An illegal end spoils the reply only when it is the second move itself.
    return line.length > 2 || (line.length == 2 && !line.endsIllegal) ? line.moves[1] : 0;
}

}  // namespace

SearchResult ThinkAtStrength(const Position* p, const SearchRequest& request, const StrengthSetting& setting) {
    if (!setting.limited || (request.mode != ModeNormal && request.mode != ModePonder))
        return Think(p, request);
    const StrengthLevel level = LevelForElo(setting.elo);
    const uint64_t key = p->HashKey;
    const uint64_t seed = Seed(setting);

    Print(LogOnly, "Strength %d Elo: %lld nodes, %d lines\n", setting.elo, level.nodes, level.lines);
    SearchRequest atLevel = request;
    atLevel.limits.iterationNodes = level.nodes;
    atLevel.limits.leastIterations = LeastIterations;
    // The level is calibrated on one thread.
    atLevel.threads = 1;
    // The factor lies in [0.5, 1.5): a share of 0.58 becomes 0.29 to 0.87, while 0.73 can pass 1
    // and is capped.
    double jitter = 0.5 + StrengthDraw(seed, key, DrawThinkTime);
    atLevel.limits.thinkShare = std::min(level.thinkShare * jitter, 1.0);
    // The caller still gets all the lines it asked for, but the choice below considers only the
    // first level.lines.
    atLevel.lines = std::max(level.lines, request.lines);

    SearchResult result = Think(p, atLevel);

    CandidateLine found[MaxSearchLines];
    int index[MaxSearchLines];
    int count = FoundLines(result.lines, std::min(level.lines, MaxSearchLines), found, index);
    // ChooseLine needs at least one line.
    if (!result.bestMove || count == 0) return result;
    int chosen = ChooseLine(found, count, level, StrengthDraw(seed, key, DrawLine));
    const PrincipalVariation& line = result.lines[index[chosen]];
    // The search's ponder move answers its own best move, so another choice needs its own reply.
    if (found[chosen].move != result.bestMove) {
        result.ponderMove = ExpectedReply(line);
        Position* root = CopyPosition(p);
        Print(LogOnly, "Strength %d: line %d of %d, %s, %d against %d\n", setting.elo, index[chosen] + 1, count,
              MoveToSAN(root, found[chosen].move), found[chosen].score, result.lines[0].score);
        FreePosition(root);
    }
    result.bestMove = found[chosen].move;
    return result;
}
