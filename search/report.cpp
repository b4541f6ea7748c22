#include "search/report.h"

#include "search/control.h"

PrincipalVariation principalVariation;
const SearchReporter* searchReporter = nullptr;
int (*searchInput)(const SearchData* sd) = nullptr;

int PonderHit() {
    searchMode = ModeNormal;
    hitTime = static_cast<unsigned>(currentTime);
    return currentTime >= stopTime || stopAfterPonder;
}

int PollSearch(const SearchData* sd) {
    long long total = fullNodes + quiesceNodes;
    if (total <= nextPoll) return 0;
    currentTime = ReadClock();
    nextPoll = total + pollInterval;
    if (abortSearch) return 1;
    // Thinking lines of a timed search are shown once it has run a second.
    if (currentTime > searchStart + 100) showThinking = 1;
    if (searchInput) {
        int answer = searchInput(sd);
        if (answer >= 0) return answer;
    }
    return searchMode == ModeNormal && currentTime >= stopTime;
}
