#include "search/control.h"

Shared<int> searchMode{ModeNormal};
Shared<int> abortSearch;
Shared<int> pollInterval;
Shared<long long> nextPoll;
Shared<long long> searchStart;
LoneShared<long long> currentTime;
Shared<long long> stopTime;
Shared<long long> hitTime;
Shared<int> stopAfterPonder;
Shared<int> expectedMove;
Shared<int> opponentMove;
Shared<int> ponderHit;
Shared<int> ponderMove;
LoneShared<long long> fullNodes;
LoneShared<long long> quiesceNodes;
Shared<int> showThinking;
Shared<int> postMode;
Shared<int> rootFailLow;
Shared<int> bestMoveTime;
Shared<long long> softLimit;
Shared<long long> earlyLimit;
Shared<int> numCPUs;
SearchLimits searchLimits;

bool TimedSearch() { return searchMode == ModeNormal && !searchLimits.infinite; }
