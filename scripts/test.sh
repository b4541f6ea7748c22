#!/usr/bin/env bash
# Builds Kiv and runs every test: a Release build, the same built with clang,
# then the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the threaded tests under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
ensure_packages "${OPTIONAL_TEST_PACKAGES[@]}" || echo "Optional test tools missing; their tests will skip."
jobs="$(nproc)"

# Every suite configures its directory itself, tests on: build/ may come from
# play.sh, which builds the engine alone. A suite that finds no test fails.
run_suite() {  # build directory, ctest arguments..., then cmake options after --
  local dir="$1"; shift
  local ctest_args=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  echo "== $dir"
  cmake -S "$root" -B "$root/$dir" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$root/$dir" -j "$jobs"
  (cd "$root/$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}")
}

run_suite build -- -DCMAKE_BUILD_TYPE=Release -DKIV_BENCH=ON
run_suite build-clang -- -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIV_BENCH=OFF
run_suite build-asan -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=address,undefined -DKIV_BENCH=OFF
run_suite build-tsan -R 'Thread' -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=thread -DKIV_BENCH=OFF
echo "All tests passed."
