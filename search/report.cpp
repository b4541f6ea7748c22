#include "search/report.h"

#include <algorithm>

#include "base/clock.h"
#include "search/control.h"
#include "search/searchdata.h"
#include "search/timecontrol.h"

PrincipalVariation searchLines[MaxSearchLines];
PrincipalVariation& principalVariation = searchLines[0];
const SearchReporter* searchReporter = nullptr;
int (*searchInput)(const SearchData* sd) = nullptr;

namespace {

// The clock is read at least once per this many of the master's own
// full-width nodes, whatever the poll interval: an interval measured in an
// earlier search, or on a machine less busy than now, may be far longer
// than the time this search has.
constexpr int ClockCheckNodes = 256;
// Input is asked for at least this often: a move the engine ponders on,
// read late, would start the engine's clock late.
constexpr long long InputCheckInterval = 10;

// Only the master search thread polls.
int nodesToClockCheck = 0;
long long nextInputCheck = 0;
// When the input was last asked and held nothing for the search: a move
// read now came at some time since then, and the interface's clock for
// the engine has run from that time.
long long lastQuietInput = 0;

// Asks the front end's input at time now: 1 or 0 from it, -1 when it left
// the search to the time rules.
int AskInput(const SearchData* sd, long long now) {
    if (searchInput) {
        int answer = searchInput(sd);
        if (answer >= 0) return answer;
    }
    lastQuietInput = now;
    return -1;
}

bool LimitReached(const SearchData* sd, long long nodes, long long now) {
    if (searchLimits.nodes > 0 && nodes >= searchLimits.nodes) return true;
    return TimedSearch() && now >= stopTime && sd->iteration >= FirstTimedIteration;
}

}  // namespace

int PollSearch(const SearchData* sd) {
    long long total = fullNodes + quiesceNodes;
    bool inputDue = total > nextPoll;
    if (!inputDue && --nodesToClockCheck > 0) return 0;
    nodesToClockCheck = ClockCheckNodes;
    long long now = ReadMilliseconds();
    currentTime = now;
    if (abortSearch) return 1;
    // Thinking lines of a timed search are shown once it has run a second.
    if (now > searchStart + 1000) showThinking = 1;
    if (inputDue || now >= nextInputCheck) {
        nextPoll = total + pollInterval;
        nextInputCheck = now + InputCheckInterval;
        int answer = AskInput(sd, now);
        if (answer >= 0) return answer;
    }
    return LimitReached(sd, total, now);
}

int PollInput(const SearchData* sd) {
    long long now = ReadMilliseconds();
    currentTime = now;
    return AskInput(sd, now);
}

int PonderHit() {
    searchMode = ModeNormal;
    searchLimits.infinite = false;
    hitTime = std::max<long long>(lastQuietInput, searchStart);
    TightenDeadlinesAtHit(hitTime);
    return currentTime >= stopTime || stopAfterPonder;
}
