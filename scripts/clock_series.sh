#!/usr/bin/env bash
# A series of xboard matches for the clock (scripts/xboard_match.sh each),
# two at a time, with every core of the machine busy meanwhile
# (scripts/cpu_load.sh), and a table of the results: games, score, games
# Kiv lost on time, its smallest clock, and the time left at the end of the
# first 40-move control (median, Kiv and opponent).
#
#   scripts/clock_series.sh [options] [SETTING...]
#     SETTING       opponent:tc:ponder, e.g. fairymax:40/0:10:yes (tc as in
#                   xboard_match.sh); default: fairymax and phalanx at
#                   40/0:10, 1+0, 0:10+0.1 and st=1, with and without pondering
#     --games N     games per setting (default 13)
#     --kiv PATH    the engine (default build/kiv)
#     --out DIR     one directory per setting there (default a temporary one)
#     --parallel N  matches at once (default 2)
#     --no-load     without the CPU load
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

games=13 kiv="$root/build/kiv" out="" parallel=2 load=1 settings=()
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games="$2"; shift 2 ;;
    --kiv) kiv="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    --no-load) load=0; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) settings+=("$1"); shift ;;
  esac
done
if [ ${#settings[@]} -eq 0 ]; then
  for opponent in fairymax phalanx; do
    for tc in 40/0:10 1+0 0:10+0.1 st=1; do
      for ponder in yes no; do settings+=("$opponent:$tc:$ponder"); done
    done
  done
fi
out="${out:-$(mktemp -d /tmp/kiv-series-XXXXXX)}"
mkdir -p "$out"

if [ "$load" -eq 1 ]; then
  "$root/scripts/cpu_load.sh" &
  loadPid=$!
  trap 'kill "$loadPid" 2>/dev/null' EXIT
fi

# The setting's directory name: fairymax:40/0:10:yes -> fairymax_40_0_10_yes
dir_of() { echo "$1" | tr '/:' '__'; }

running=0 matches=()
for setting in "${settings[@]}"; do
  opponent="${setting%%:*}" rest="${setting#*:}"
  ponder="${rest##*:}" tc="${rest%:*}"
  dir="$out/$(dir_of "$setting")"
  echo "$(date +%T) start $setting -> $dir"
  bash "$root/scripts/xboard_match.sh" --kiv "$kiv" --opponent "$opponent" --tc "$tc" --ponder "$ponder" \
    --games "$games" --out "$dir" >"$dir.txt" 2>&1 &
  matches+=("$!")
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
# Only the matches: the load runs until it is killed.
wait "${matches[@]}"
[ "$load" -eq 1 ] && kill "$loadPid" 2>/dev/null
echo "$(date +%T) done"

python3 - "$out" "${settings[@]}" <<'EOF'
import os, re, sys
out, settings = sys.argv[1], sys.argv[2:]
def dir_of(s): return re.sub(r"[/:]", "_", s)
print(f"{'setting':28} {'games':>5} {'+':>3} {'=':>3} {'-':>3} {'Kiv on time':>11} {'lowest clock':>12} "
      f"{'longest move':>12} {'left at 40: Kiv':>15} {'opponent':>8}")
total = forfeits = 0
for s in settings:
    path = f"{out}/{dir_of(s)}.txt"
    text = open(path, errors="replace").read() if os.path.exists(path) else ""
    score = re.search(r"Kiv: \+(\d+) =(\d+) -(\d+) in (\d+) games", text)
    lost = len(re.findall(r"FAIL: game \d+: Kiv lost on time", text))
    low = re.search(r"smallest clock before a move ([\d.-]+) s; its longest move ([\d.]+) s", text)
    left = re.search(r"end of control 1: time left, median over \d+ games: Kiv ([\d.-]+) s, opponent ([\d.-]+) s", text)
    w, d, l, n = score.groups() if score else ("-", "-", "-", "0")
    total += int(n); forfeits += lost
    print(f"{s:28} {n:>5} {w:>3} {d:>3} {l:>3} {lost:>11} {(low[1] + ' s') if low else '-':>12} "
          f"{(low[2] + ' s') if low else '-':>12} "
          f"{(left[1] + ' s') if left else '-':>15} {(left[2] + ' s') if left else '-':>8}")
print(f"{total} games, {forfeits} lost on time by Kiv")
EOF
