#include "search/control.h"

#include <chrono>

Shared<int> searchMode{ModeNormal};
Shared<int> abortSearch;
Shared<int> pollInterval;
Shared<long long> nextPoll;
Shared<unsigned> searchStart;
Shared<unsigned> currentTime;
Shared<unsigned> stopTime;
Shared<unsigned> hitTime;
Shared<int> stopAfterPonder;
Shared<int> expectedMove;
Shared<int> opponentMove;
Shared<int> ponderHit;
Shared<int> ponderMove;
Shared<long long> fullNodes;
Shared<long long> quiesceNodes;
Shared<int> showThinking;
Shared<int> postMode;
Shared<int> rootFailLow;
Shared<int> bestMoveTime;
Shared<unsigned> softLimit;
Shared<unsigned> earlyLimit;
Shared<int> numCPUs;

unsigned ReadClock() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<unsigned>(ms / 10);
}
