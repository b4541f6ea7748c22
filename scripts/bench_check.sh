#!/usr/bin/env bash
# Builds the engine as distributed testing does (make EXE=PATH) and holds
# "kiv bench" to the signature: its last line must read "N nodes M nps"
# with N the figure of search/signature.h (BenchSignature).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make -C "$root" EXE="$work/kiv" JOBS="${KIV_JOBS:-}" >/dev/null
expected="$(sed -n 's/^constexpr long long BenchSignature = \([0-9]*\);.*/\1/p' "$root/search/signature.h")"
if [ -z "$expected" ]; then
  echo "bench_check: no BenchSignature in search/signature.h" >&2
  exit 1
fi
last="$(cd "$work" && ./kiv bench | tail -n 1)"
if ! [[ "$last" =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]]; then
  echo "bench_check: the last line of kiv bench is not \"N nodes M nps\": $last" >&2
  exit 1
fi
if [ "${BASH_REMATCH[1]}" != "$expected" ]; then
  echo "bench_check: kiv bench counted ${BASH_REMATCH[1]} nodes, the signature is $expected" >&2
  exit 1
fi
echo "bench: $last"
