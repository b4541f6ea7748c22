#!/usr/bin/env bash
# Builds Kiv (Release) and starts it in the current directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKIV_BENCH=OFF >/dev/null
cmake --build "$root/build" --target kiv >/dev/null
exec "$root/build/kiv" "$@"
