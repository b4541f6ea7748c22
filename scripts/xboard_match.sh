#!/usr/bin/env bash
# The real-GUI check: xboard, under a virtual X server, plays Kiv against
# another engine and its debug log and saved PGN are checked: complete
# games, no illegal moves or protocol errors from either side, no loss on
# time or crash of Kiv, pondering seen at work. A separate short run puts
# Kiv in xboard's analysis mode and checks that its thinking arrives.
#
#   scripts/xboard_match.sh [options]
#     --opponent fairymax|phalanx   (default fairymax)
#     --games N                     (default 10)
#     --tc "40/1" | "1+1"           moves/minutes or minutes+increment (default 40/1)
#     --positions                   start the games from the FENs below, each with both colours
#     --analysis                    only the analysis-mode check
#     --uci                         run Kiv as a UCI engine through Polyglot
#                                   (xboard -fUCI); Polyglot's log is checked too
#     --kiv PATH                    the engine (default build/kiv, built if missing)
#     --out DIR                     keep the logs and PGN there (default a temporary directory)
#
# Exit status: 0 when every check passed or the tools are missing (the
# check is skipped, with a message), 1 when a check failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

opponent=fairymax games=10 tc="40/1" positions=0 analysis=0 uci=0 kiv="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --opponent) opponent="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --positions) positions=1; shift ;;
    --analysis) analysis=1; shift ;;
    --uci) uci=1; shift ;;
    --kiv) kiv="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

skip() { echo "SKIP: $*"; exit 0; }

# Finds a program in the PATH or in /usr/games, installing its Debian
# package when that is possible (as root, or with sudo).
find_program() {
  local name="$1" package="$2" path
  path="$(PATH="$PATH:/usr/games" command -v "$name")" && { echo "$path"; return 0; }
  if [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null; then
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo -n"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null 2>&1 ||
      { $sudo apt-get update -q >/dev/null 2>&1 &&
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null 2>&1; }
  fi
  PATH="$PATH:/usr/games" command -v "$name"
}

xboard="$(find_program xboard xboard)" || skip "xboard is not installed and cannot be"
xvfb="$(find_program xvfb-run xvfb)" || skip "xvfb-run is not installed and cannot be"
python="$(command -v python3)" || skip "python3 is needed to read the logs"
if [ "$analysis" -eq 0 ]; then
  case "$opponent" in
    fairymax) opponentCommand="$(find_program fairymax fairymax)" || skip "fairymax is not available" ;;
    phalanx) opponentCommand="$(find_program phalanx phalanx)" || skip "phalanx is not available" ;;
    *) echo "unknown opponent $opponent" >&2; exit 2 ;;
  esac
fi

if [ -z "$kiv" ]; then
  kiv="$root/build/kiv"
  if [ ! -x "$kiv" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
      cmake --build "$root/build" --target kiv >/dev/null || { echo "FAIL: cannot build kiv"; exit 1; }
  fi
fi
kiv="$(cd "$(dirname "$kiv")" && pwd)/$(basename "$kiv")"

work="${out:-$(mktemp -d /tmp/kiv-match-XXXXXX)}"
mkdir -p "$work/kiv" "$work/opponent" "$work/home"
# xboard keeps its settings in the home directory: give it one of its own.
export HOME="$work/home"

# Positions for xboard's board-setup dialogue (edit). Those with Black to
# move have a White pawn on a2, which xboard uses to hand the move over.
positions_file="$work/positions.fen"
{
  for fen in \
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3" \
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2" \
    "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2" \
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4" \
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2" \
    "r2qkb1r/ppp2ppp/2np1n2/4p3/2B1P1b1/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 2 6" \
    "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - - 0 1" \
    "6k1/5ppp/8/8/8/8/PPP2PPP/3R2K1 b - - 0 1"; do
    echo "$fen"; echo "$fen"
  done
} >"$positions_file"

common=(-fcp "$kiv" -fd "$work/kiv" -debugMode true -nameOfDebugFile "$work/debug.log"
        -saveSettingsOnExit false -popupExitMessage false -autoCallFlag true -testClaims true)
if [ "$uci" -eq 1 ]; then
  polyglot="$(find_program polyglot polyglot)" || skip "polyglot is not available"
  # xboard's own adapter line, with Polyglot's log of the UCI dialogue.
  common+=(-firstIsUCI true -adapterCommand "$polyglot -noini -log true -lf \"$work/polyglot.log\" -ec \"%fcp\" -ed \"%fd\"")
fi

# The UCI dialogue in Polyglot's log: after Kiv's "id name", every line it
# sends is UCI (EOF is Polyglot noting its end); Polyglot's complaints
# about the engine are failures too.
cat >"$work/uci_check.py" <<'EOF'
def foreign_uci_lines(work):
    import os, re
    path = f"{work}/polyglot.log"
    if not os.path.exists(path):
        return ["no Polyglot log"]
    bad, started = [], False
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        sent = re.match(r"[\d.]+ Engine->Adapter: (.*)", line)
        if sent:
            text = sent.group(1)
            started = started or text.startswith("id name ")
            if started and not re.match(r"(id (name|author) |option name |uciok$|readyok$|info |bestmove )", text):
                bad.append(line)
        elif re.search(r"POLYGLOT .*(unknown|illegal|error)", line, re.I):
            bad.append(line)
    return bad
EOF

if [ "$analysis" -eq 1 ]; then
  # Analysis mode from a loaded position: xboard sends "analyze" and shows
  # Kiv's thinking; after a while the run is ended from outside.
  timeout 20 "$xvfb" -a "$xboard" "${common[@]}" -showThinking true \
    -lpf "$positions_file" -lpi 1 -mode Analysis >/dev/null 2>&1
  "$python" - "$work" "$uci" <<'EOF'
import re, sys
work, uci = sys.argv[1], sys.argv[2] == "1"
log = open(f"{work}/debug.log", errors="replace").read()
sent = len(re.findall(r">first *: analyze", log))
thinking = len(re.findall(r"<first *: \d+ -?\d+ \d+ \d+ ", log))
bad = re.findall(r".*Illegal move.*|<first *:.*[Ee]rror.*", log)
if uci:
    exec(open(f"{work}/uci_check.py").read())
    bad += foreign_uci_lines(work)
print(f"analysis: 'analyze' sent {sent} time(s), {thinking} thinking lines received, {len(bad)} error lines")
for line in bad[:10]: print("  ", line)
sys.exit(0 if sent and thinking and not bad else 1)
EOF
  status=$?
  echo "logs in $work"
  exit $status
fi

case "$tc" in
  */*) timing=(-mps "${tc%/*}" -tc "${tc#*/}" -inc -1) ;;
  *+*) timing=(-mps 0 -tc "${tc%+*}" -inc "${tc#*+}") ;;
  *) echo "unknown time control $tc" >&2; exit 2 ;;
esac
start=()
[ "$positions" -eq 1 ] && start=(-lpf "$positions_file" -lpi -1)

# A game of 40 moves in a minute takes at most a few minutes.
timeout $((games * 600 + 120)) "$xvfb" -a "$xboard" "${common[@]}" -scp "$opponentCommand" \
  -sd "$work/opponent" -matchGames "$games" "${timing[@]}" "${start[@]}" -ponderNextMove true \
  -saveGameFile "$work/games.pgn" >/dev/null 2>&1
echo "xboard ended with status $?"

"$python" - "$work" "$games" "$uci" <<'EOF'
import re, sys
work, wanted, uci = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
pgn = open(f"{work}/games.pgn", errors="replace").read() if __import__("os").path.exists(f"{work}/games.pgn") else ""
log = open(f"{work}/debug.log", errors="replace").read()
kivlog = open(f"{work}/kiv/Kiv.log", errors="replace").read() if __import__("os").path.exists(f"{work}/kiv/Kiv.log") else ""
games = [g for g in re.split(r"\n(?=\[Event )", pgn) if g.strip()]
score = {"win": 0, "draw": 0, "loss": 0}
failures = []
for n, game in enumerate(games, 1):
    tag = lambda name: (re.search(rf'\[{name} "([^"]*)"\]', game) or [None, ""])[1]
    white, black, result = tag("White"), tag("Black"), tag("Result")
    kiv_white = white.startswith("Kiv")
    comment = (re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", game.strip()) or [""])[-1]
    if result not in ("1-0", "0-1", "1/2-1/2"):
        failures.append(f"game {n}: incomplete (result {result!r})")
        continue
    won = (result == "1-0") == kiv_white
    kind = "draw" if result == "1/2-1/2" else ("win" if won else "loss")
    score[kind] += 1
    if kind == "loss" and re.search(r"on time|time forfeit|flag", comment, re.I):
        failures.append(f"game {n}: Kiv lost on time ({comment})")
    if re.search(r"illegal|crash|disconnect|exited|resign.*unexpected", comment, re.I):
        failures.append(f"game {n}: {comment}")
    print(f"game {n}: {white} - {black} {result} {{{comment}}}")
if len(games) != wanted:
    failures.append(f"{len(games)} games saved, {wanted} wanted")
# Illegal moves from either side, and any error Kiv reports; the opponent's
# answers to commands it does not know ("Illegal move: computer") are its own.
for line in re.findall(r".*Illegal move.*|<first *:.*[Ee]rror.*", log):
    if not re.search(r"<second *: Illegal move: [a-z]+$", line.strip()):
        failures.append(f"debug log: {line.strip()}")
if uci:
    exec(open(f"{work}/uci_check.py").read())
    failures += [f"polyglot log: {line}" for line in foreign_uci_lines(work)]
    adapter = open(f"{work}/polyglot.log", errors="replace").read()
    ponders = len(re.findall(r"Adapter->Engine: go ponder", adapter))
    hits = len(re.findall(r"Adapter->Engine: ponderhit", adapter))
    print(f"Kiv: +{score['win']} ={score['draw']} -{score['loss']} in {len(games)} games; "
          f"{ponders} 'go ponder' and {hits} 'ponderhit' from Polyglot")
else:
    ponders = len(re.findall(r"<first *: .*\(in Permanent Brain\)", log))
    hits = kivlog.count("PB Hit!")
    print(f"Kiv: +{score['win']} ={score['draw']} -{score['loss']} in {len(games)} games; "
          f"{ponders} ponder starts seen by xboard, {hits} ponder hits in the last Kiv.log")
if ponders == 0:
    failures.append("Kiv never pondered")
for f in failures: print("FAIL:", f)
sys.exit(1 if failures else 0)
EOF
status=$?
echo "logs and games in $work"
exit $status
