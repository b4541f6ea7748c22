#include "search/control.h"

Shared<int> abortSearch;
Shared<int> pollInterval;
LoneShared<long long> fullNodes;
LoneShared<long long> quiesceNodes;
