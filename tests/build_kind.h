// What kind of build the tests run in: the sanitizers it was built with
// (CMake's KIV_SANITIZE), which take address space of their own and slow
// the code down.
#pragma once

#include <string_view>

#ifndef KIV_SANITIZE
#define KIV_SANITIZE ""
#endif

inline constexpr std::string_view BuildSanitizers = KIV_SANITIZE;
inline constexpr bool SanitizedBuild = !BuildSanitizers.empty();
inline constexpr bool ThreadSanitizedBuild = BuildSanitizers.find("thread") != std::string_view::npos;

// Milliseconds a timed check allows beyond its bound for the slower code
// of a sanitizer build: at full machine load the engine's timed answers
// came up to 50 ms later there than in Release, a little more under
// ThreadSanitizer.
inline constexpr long long SanitizerSlackMs = ThreadSanitizedBuild ? 200 : SanitizedBuild ? 100 : 0;
