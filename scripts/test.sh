#!/usr/bin/env bash
# Builds Kiv and runs every test: a Release build, the same built with clang,
# then the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the tests that start search threads or processes (label "concurrent")
# under ThreadSanitizer. A test that skips fails the run unless it is one of
# the expected skips below; every skip is listed with its reason.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
jobs="${KIV_JOBS:-$(nproc)}"  # KIV_JOBS: build and test jobs at once

# The expected skips of the sanitizer suites, as TEST=REASON: these tests cap
# the address space to make an allocation fail, and a sanitizer's shadow
# memory needs more address space than any such cap leaves.
sanitizer_skips=(
  "Evaluation.CacheAllocationFallsBackToASmallerTable=an address-space cap leaves no room for the sanitizer's shadow memory"
  "AllocateHashTables.ShrinksWhenMemoryIsShort=an address-space cap leaves no room for the sanitizer's shadow memory"
)

# Every suite configures its directory itself, tests on: build/ may come from
# play.sh, which builds the engine alone. A suite that finds no test fails,
# and so does one with a skip not named after the ctest arguments.
run_suite() {  # build directory, ctest arguments..., -- expected skips... -- cmake options...
  local dir="$1"; shift
  local ctest_args=() expected=()
  while [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  while [ "$1" != "--" ]; do expected+=("$1"); shift; done
  shift
  echo "== $dir"
  cmake -S "$root" -B "$root/$dir" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$root/$dir" -j "$jobs"
  local junit="$root/$dir/Testing/results.xml"
  rm -f "$junit"
  (cd "$root/$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --output-junit "$junit" "${ctest_args[@]}")
  python3 "$root/scripts/check_skips.py" "$dir" "$junit" "${expected[@]}"
}

run_suite build -- -- -DCMAKE_BUILD_TYPE=Release -DKIV_BENCH=ON
run_suite build-clang -- -- -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIV_BENCH=OFF
run_suite build-asan -- "${sanitizer_skips[@]}" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=address,undefined -DKIV_BENCH=OFF
run_suite build-tsan -L concurrent -- "${sanitizer_skips[@]}" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=thread -DKIV_BENCH=OFF
echo "All tests passed, with no unexpected skip."
