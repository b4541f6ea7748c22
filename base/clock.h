// The clock every timing in the engine reads.
#pragma once

// Milliseconds since an arbitrary start; never goes back.
long long ReadMilliseconds();
// The same in hundredths of a second (thinking lines, benchmarks).
unsigned ReadClock();
