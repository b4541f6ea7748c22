#!/usr/bin/env bash
# Endings with the Syzygy tables through the real xboard, under a virtual X
# server: xboard gives Kiv its tables with -egtFormats "syzygy:DIR" and Kiv
# plays Fairy-Max (which has none) from positions the tables call won for
# Kiv, which must mate within the fifty-move rule (xboard adjudicates the
# rule at 50 moves), and from drawn ones Kiv defends, which must end drawn.
# Each game's result is checked against the tables' result of its start,
# Kiv's log for its tables line and for table hits.
#
#   scripts/syzygy_games.sh [--kiv PATH] [--tables DIR] [--out DIR] [--jobs N] [--tc "MIN INC"]
#     --kiv PATH     the engine (default build/kiv, built if missing)
#     --tables DIR   the Syzygy tables (default data/syzygy)
#     --out DIR      keep the logs and games there (default a temporary directory)
#     --jobs N       games at once (default 3)
#     --tc "M I"     minutes a game and seconds of increment (default "2 0.5")
#
# Exit status: 0 when every game went as the tables say, 1 otherwise; the
# check is skipped (status 0, with a message) when a tool is missing.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kiv="" tables="$root/data/syzygy" out="" jobs=3 tc="2 0.5"
while [ $# -gt 0 ]; do
  case "$1" in
    --kiv) kiv="$2"; shift 2 ;;
    --tables) tables="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
skip() { echo "SKIP: $*"; exit 0; }
export PATH="$PATH:/usr/games"
xboard="$(command -v xboard)" || skip "xboard is not installed"
xvfb="$(command -v xvfb-run)" || skip "xvfb-run is not installed"
fairymax="$(command -v fairymax)" || skip "fairymax is not installed"
python="$(command -v python3)" || skip "python3 is needed to read the games"
if [ -z "$kiv" ]; then
  kiv="$root/build/kiv"
  [ -x "$kiv" ] || { cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$root/build" --target kiv >/dev/null; } || { echo "FAIL: cannot build kiv"; exit 1; }
fi
kiv="$(cd "$(dirname "$kiv")" && pwd)/$(basename "$kiv")"
tables="$(cd "$tables" && pwd)"
work="${out:-$(mktemp -d /tmp/kiv-syzygy-games-XXXXXX)}"
mkdir -p "$work"
read -r minutes increment <<<"$tc"
# Fairy-Max 5.0b takes the "computer" xboard sends for a move and dies of it
# now and then: it is kept from it.
printf '#!/bin/sh\ngrep --line-buffered -vx computer | exec "%s"\n' "$fairymax" >"$work/fairymax.sh"
chmod +x "$work/fairymax.sh"

# name, FEN, Kiv's side, Kiv's result by the tables (win or draw); the last
# has five men, beyond the tables, which the search reaches by captures.
games=(
  "KRvKB-won|k5b1/8/4K2R/8/8/8/8/8 w - - 0 1|white|win"
  "KRvKN-won|6k1/7R/8/8/8/7K/8/7n w - - 0 1|white|win"
  "KBNvK|7K/8/8/8/7B/8/Nk6/8 w - - 0 1|white|win"
  "KQvKR|4Q3/8/5K2/5r2/5k2/8/8/8 w - - 0 1|white|win"
  "KPvK|8/8/8/k7/8/8/K4P2/8 w - - 0 1|white|win"
  "KQvKR-black|8/8/8/5K2/5R2/5k2/8/4q3 b - - 0 1|black|win"
  "KRvKB-drawn|1R6/8/2K5/8/k7/8/8/3b4 b - - 0 1|black|draw"
  "KRvKN-drawn|1R6/8/2K5/8/k7/8/8/3n4 b - - 0 1|black|draw"
  "KPvK-drawn|k7/8/8/8/8/8/P7/3K4 b - - 0 1|black|draw"
  "KQRvKR|8/8/4k3/8/8/2r5/8/R3K2Q w - - 0 1|white|win"
)

play() {  # name fen side
  local name="$1" fen="$2" side="$3" dir="$work/$1"
  mkdir -p "$dir/kiv" "$dir/home"
  echo "$fen" >"$dir/start.fen"
  # Kiv is the first engine when it plays White (it has the first move of the
  # match's game), the second when it plays Black.
  local engines=(-fcp "$kiv" -fd "$dir/kiv" -scp "$work/fairymax.sh" -sd "$dir")
  [ "$side" = black ] && engines=(-fcp "$work/fairymax.sh" -fd "$dir" -scp "$kiv" -sd "$dir/kiv")
  HOME="$dir/home" timeout 1800 "$xvfb" -a -s "-screen 0 1024x768x24" "$xboard" "${engines[@]}" \
    -egtFormats "syzygy:$tables" -lpf "$dir/start.fen" -lpi 1 -mg 1 -tc "$minutes" -inc "$increment" \
    -ruleMoves 50 -testClaims true -saveGameFile "$dir/game.pgn" -debugMode true -nameOfDebugFile "$dir/debug.log" \
    -saveSettingsOnExit false -popupExitMessage false -autoCallFlag true >"$dir/xboard.out" 2>&1
}

for game in "${games[@]}"; do
  IFS='|' read -r name fen side result <<<"$game"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "playing $name"
  play "$name" "$fen" "$side" &
done
wait

printf '%s\n' "${games[@]}" >"$work/games.txt"
"$python" - "$work" <<'EOF'
import os, re, sys
work = sys.argv[1]
failed = 0
for line in open(f"{work}/games.txt"):
    name, fen, side, wanted = line.rstrip("\n").split("|")
    path = f"{work}/{name}/game.pgn"
    game = open(path, errors="replace").read() if os.path.exists(path) else ""
    result = re.search(r'\[Result "([^"]*)"\]', game)
    result = result.group(1) if result else "none"
    comment = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", game)
    moves = len(re.findall(r"\b\d+\.", re.sub(r"\{[^}]*\}|\[[^\]]*\]", "", game)))
    kivWins = "1-0" if side == "white" else "0-1"
    ok = (result == kivWins and comment and "mate" in comment[0].lower()) if wanted == "win" else result == "1/2-1/2"
    log = open(f"{work}/{name}/kiv/Kiv.log", errors="replace").read()
    found = "Found 35 Syzygy tables" in log or "Syzygy tables of up to" in log
    hits = [int(h) for h in re.findall(r"EGTB Hits/Probes = (\d+)/", log)]
    ok = ok and found and hits and max(hits) > 0
    failed += not ok
    print(f"{'ok  ' if ok else 'FAIL'} {name}: {result} {{{comment[0] if comment else ''}}} in {moves} moves"
          f" (Kiv {side}, tables say {wanted}); tables announced: {found}; table hits per search up to {max(hits) if hits else 0}")
sys.exit(1 if failed else 0)
EOF
status=$?
echo "games and logs in $work"
exit $status
