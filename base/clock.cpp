/*
 * Reads the steady clock, so changing the system time cannot disturb timings.
 */
#include "base/clock.h"

#include <chrono>

long long ReadMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A 32-bit unsigned wraps after about 497 days.
unsigned ReadClock() { return static_cast<unsigned>(ReadMilliseconds() / 10); }
