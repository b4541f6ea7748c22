#include "search/running.h"

#include <algorithm>

#include "base/clock.h"
#include "search/searcher.h"
#include "search/scores.h"
#include "search/searchdata.h"

namespace {

// The clock is read at least once per this many of the master's own
// full-width nodes, whatever the poll interval: an interval measured in an
// earlier search, or on a machine less busy than now, may be far longer
// than the time this search has.
constexpr int ClockCheckNodes = 256;
// Input is asked for at least this often: a move the engine ponders on,
// read late, would start the engine's clock late.
constexpr long long InputCheckInterval = 10;

// Asks the request's input at time now: 1 or 0 from it, -1 when it left
// the search to the time rules.
int AskInput(RunningSearch& s, long long now) {
    if (s.request.input) {
        int answer = s.request.input->Poll(s);
        if (answer >= 0) return answer;
    }
    s.lastQuietInput = now;
    return -1;
}

}  // namespace

RunningSearch::RunningSearch(const SearchRequest& r, int side, long long start)
    : request(r), time(r, side, start), searchStart(start), currentTime(start) {
    evaluation.caches = &r.searcher->evalCaches;
}

int RunningSearch::ShownScore(int score) const {
    return tables.inTables && !IsMateScore(score) ? tables.score : score;
}

int RunningSearch::PonderHit(GameClock& clock) {
    result.ponderHitTime = std::max<long long>(lastQuietInput, searchStart);
    return time.PonderHit(result.ponderHitTime, currentTime, clock);
}

int PollSearch(RunningSearch& s) {
    long long total = s.control.Nodes();
    bool inputDue = total > s.nextPoll;
    if (!inputDue && --s.nodesToClockCheck > 0) return 0;
    s.nodesToClockCheck = ClockCheckNodes;
    long long now = ReadMilliseconds();
    s.currentTime = now;
    if (s.control.abort) return 1;
    // Thinking lines of a timed search are shown once it has run a second.
    if (now > s.searchStart + 1000) s.showThinking = true;
    if (inputDue || now >= s.nextInputCheck) {
        s.nextPoll = total + s.request.searcher->pollInterval;
        s.nextInputCheck = now + InputCheckInterval;
        int answer = AskInput(s, now);
        if (answer >= 0) return answer;
    }
    return s.time.StopNow(now, total, s.master->iteration);
}

int PollInput(RunningSearch& s) {
    long long now = ReadMilliseconds();
    s.currentTime = now;
    return AskInput(s, now);
}
