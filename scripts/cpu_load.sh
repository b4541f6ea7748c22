#!/usr/bin/env bash
# A CPU load for timing checks: one busy loop per core (or the number
# given), running until this script is ended (TERM or INT), which ends its
# loops too.
#
#   scripts/cpu_load.sh [LOOPS] &   ...   kill $!
set -u
loops="${1:-$(nproc)}"
pids=()
stop() {
  kill "${pids[@]}" 2>/dev/null
  exit 0
}
trap stop TERM INT
for ((i = 0; i < loops; i++)); do
  (while :; do :; done) &
  pids+=("$!")
done
wait
