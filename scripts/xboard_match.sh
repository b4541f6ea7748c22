#!/usr/bin/env bash
# The real-GUI check: xboard, under a virtual X server, plays Kiv against
# another engine and its debug log and saved PGN are checked: complete
# games, no illegal moves or protocol errors from either side, no loss on
# time or crash of Kiv, pondering seen at work; the clocks are reported
# (time left at the end of each control, the smallest clock Kiv had). A
# separate short run puts Kiv in xboard's analysis mode and checks that its
# thinking arrives.
#
#   scripts/xboard_match.sh [options]
#     --opponent fairymax|phalanx|stockfish|glaurung   (default fairymax; the last two
#                                   are UCI engines, run through Polyglot)
#     --variant normal|fischerandom (default normal): fischerandom plays Chess960 from
#                                   a start position xboard draws for each game
#     --games N                     (default 10)
#     --tc "40/1" | "1+1" | "st=1"  moves/minutes, minutes+increment (seconds) or
#                                   seconds per move; minutes may be m:ss (default 40/1)
#     --ponder yes|no               pondering (default yes)
#     --load                        every core busy meanwhile (scripts/cpu_load.sh)
#     --trace                       time Kiv's own part of each move (strace) and
#                                   report what the interface adds to it
#     --positions                   start the games from the FENs below, each with both
#                                   colours (--games 12 for fairymax, 20 for phalanx plays each)
#     --analysis                    only the analysis-mode check
#     --retract                     only the menu check: a game from a FEN against Kiv,
#                                   Retract Move, then analysis stepped back and forth
#                                   (xboard's menus driven with xdotool)
#     --uci                         run Kiv as a UCI engine through Polyglot
#                                   (xboard -fUCI); Polyglot's log is checked too
#     --kiv PATH                    the engine (default build/kiv, built if missing)
#     --out DIR                     keep the logs and PGN there (default a temporary directory)
#
# Exit status: 0 when every check passed or the tools are missing (the
# check is skipped, with a message), 1 when a check failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

opponent=fairymax games=10 tc="40/1" positions=0 analysis=0 retract=0 uci=0 kiv="" out="" ponder=yes load=0 trace=0
variant=normal
while [ $# -gt 0 ]; do
  case "$1" in
    --opponent) opponent="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --variant) variant="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --positions) positions=1; shift ;;
    --analysis) analysis=1; shift ;;
    --retract) retract=1; analysis=1; shift ;;
    --uci) uci=1; shift ;;
    --ponder) ponder="$2"; shift 2 ;;
    --load) load=1; shift ;;
    --trace) trace=1; shift ;;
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
    stockfish) opponentCommand="$(find_program stockfish stockfish)" || skip "stockfish is not available" ;;
    glaurung) opponentCommand="$(find_program glaurung glaurung)" || skip "glaurung is not available" ;;
    *) echo "unknown opponent $opponent" >&2; exit 2 ;;
  esac
fi
case "$variant" in
  normal | fischerandom) ;;
  *) echo "unknown variant $variant" >&2; exit 2 ;;
esac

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
# The opponents' own faults, kept out of the games by filtering their input:
# Fairy-Max 5.0b takes "computer" (which xboard sends at every game start)
# for a move and dies of it about every other time. Phalanx XXV, pondering
# at a second a move on a busy machine, overruns its clock now and then, and
# after the flag it swallows xboard's ping, which stalls the match: it plays
# without pondering.
# The UCI opponents play through Polyglot, with a log of their own; Polyglot
# sets UCI_Chess960 for the fischerandom variant.
case "$opponent" in
  fairymax) drop=computer ;;
  phalanx) drop=hard ;;
  stockfish | glaurung)
    opponentPolyglot="$(find_program polyglot polyglot)" || skip "polyglot is not available"
    opponentCommand="$opponentPolyglot -noini -log true -lf $work/opponent_polyglot.log -ec $opponentCommand"
    drop="" ;;
esac
if [ "$analysis" -eq 0 ] && [ -n "$drop" ]; then
  printf '#!/bin/sh\ngrep --line-buffered -vx %s | exec "%s"\n' "$drop" "$opponentCommand" >"$work/opponent.sh"
  chmod +x "$work/opponent.sh"
  opponentCommand="$work/opponent.sh"
fi
# xboard keeps its settings in the home directory: give it one of its own.
export HOME="$work/home"

# Positions to start from, each played with both colours: Black to move in
# most, none with a castling right its king and rook do not have. Fairymax
# is set up through xboard's edit dialogue, which grants castling to every
# king and rook on their squares, so positions with such a pair but without
# the right go to opponents that take setboard (phalanx) only; the first of
# those is the one Kiv once castled in without the right.
positions_file="$work/positions.fen"
fens=(
  "r2q1rk1/pp1bbppp/2np1n2/4p3/4P3/2NPBN2/PPPQ1PPP/2KR1B1R b - - 5 9"
  "rnbq1bnr/ppppkppp/8/4p3/4P3/5N2/PPPPKPPP/RNBQ1B1R b - - 3 3"
  "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/2KR1B1R b - - 4 9"
  "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
  "6k1/5ppp/8/8/8/8/PPP2PPP/3R2K1 b - - 0 1"
  "8/5pk1/6p1/8/3K4/8/5PPP/8 b - - 0 1"
)
[ "$opponent" = fairymax ] || fens+=(
  "k2r4/pp6/8/8/b7/5p2/P4P1P/4K2R w - - 0 1"
  "r3k2r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R b - - 0 12"
  "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b - - 1 2"
  "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b Kq - 6 8"
)
for fen in "${fens[@]}"; do echo "$fen"; echo "$fen"; done >"$positions_file"

engine="$kiv"
if [ "$trace" -eq 1 ]; then
  strace="$(command -v strace)" || skip "strace is needed for --trace"
  # Each Kiv process traces into kiv.trace.PID: its reads of standard input
  # and its writes, with the time of each.
  engine="$strace -f -ff -ttt -e trace=read,write -o $work/kiv.trace $kiv"
fi
if [ "$load" -eq 1 ]; then
  "$root/scripts/cpu_load.sh" &
  loadPid=$!
  trap 'kill "$loadPid" 2>/dev/null' EXIT
fi

common=(-fcp "$engine" -fd "$work/kiv" -debugMode true -nameOfDebugFile "$work/debug.log"
        -saveSettingsOnExit false -popupExitMessage false -autoCallFlag true -testClaims true)
[ "$variant" = normal ] || common+=(-variant "$variant")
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
            if started and not re.match(r"(id (name|author) |option name |uciok$|readyok$|info |bestmove |EOF$)", text):
                bad.append(line)
        elif re.search(r"POLYGLOT .*(unknown|illegal|error)", line, re.I):
            bad.append(line)
    return bad
EOF

if [ "$retract" -eq 1 ]; then
  xdotool="$(find_program xdotool xdotool)" || skip "xdotool is not available"
  # The user's side of a game on xboard's board, by mouse on a screen of a
  # known size: from a FEN with White to move and no castling rights (king
  # and rooks at home), the user plays Bc4, Kiv (Machine Black) answers,
  # Retract Move takes both back, the user plays d4, Kiv answers; then
  # Analysis Mode, two steps back and one forward. Every move Kiv sends and
  # the first move of every thinking line must be legal where xboard stands.
  fen="r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w - - 2 3"
  echo "$fen" >"$work/retract.fen"
  timeout 120 "$xvfb" -a -s "-screen 0 1280x1024x24" "$python" - "$work" "$xboard" "$xdotool" "${common[@]}" \
    -lpf "$work/retract.fen" -lpi 1 -tc 5 -mps 40 -ponderNextMove true <<'EOF'
import subprocess, sys, time
work, xboard, xdotool, options = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
gui = subprocess.Popen([xboard] + options, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def log():
    try:
        return open(f"{work}/debug.log", errors="replace").read()
    except OSError:
        return ""

def wait_for(text, seconds=30, after=0):
    end = time.time() + seconds
    while time.time() < end:
        if log().find(text, after) >= 0:
            return True
        time.sleep(0.2)
    print(f"FAIL: no {text!r} in xboard's log")
    return False

def click(x, y, pause=0.7):
    subprocess.run([xdotool, "mousemove", str(x), str(y), "click", "1"])
    time.sleep(pause)

def square(name):  # the board's squares are 50 pixels, a8 at the top left
    return 27 + 50 * (ord(name[0]) - ord("a")), 113 + 50 * (8 - int(name[1]))

def user_move(a, b):
    click(*square(a), 0.3)
    click(*square(b))

def menu(top, item):
    click(*top)
    click(*item, 1.5)

mode, machine_black, analysis = (157, 14), (207, 60), (206, 101)
engine, retract = (272, 14), (312, 259)
back, forward = (335, 71), (376, 71)
ok = wait_for("pong 1")
time.sleep(1)
user_move("f1", "c4")
menu(mode, machine_black)
ok = ok and wait_for("<first : move ")
time.sleep(1)
menu(engine, retract)
ok = ok and wait_for(">first : remove")
user_move("d2", "d4")
ok = ok and wait_for("<first : move ", after=log().find(">first : d4"))
time.sleep(1)
menu(mode, analysis)
time.sleep(2)
# The analysis window opens over the board's buttons.
subprocess.run(f"{xdotool} search --name 'Engine output' windowmove 600 0", shell=True)
time.sleep(1)
for button in (back, back, forward):
    click(*button, 3)
gui.terminate()
gui.wait()
sys.exit(0 if ok else 1)
EOF
  status=$?
  # Replays what xboard sent Kiv (moves, setboard, undo, remove) on a board
  # of its own, and asks Kiv whether each of its moves and each line's first
  # move is legal there.
  "$python" - "$work" "$kiv" "$fen" <<'EOF' || status=1
import re, subprocess, sys
work, kiv, fen = sys.argv[1], sys.argv[2], sys.argv[3]
log = open(f"{work}/debug.log", errors="replace").read().splitlines()
# Pondering lines start after the hint, the move Kiv expects of the user.
checks, game, sent, hint = [], [], False, []
for line in log:
    m = re.match(r"\d+ ([<>])first *: (.*)", line)
    if not m:
        continue
    way, text = m[1], m[2]
    if way == ">" and not re.match(r"(time|otim) ", text):
        hint = []
    if way == ">":
        if text.startswith("setboard "):
            game = []
        elif text == "remove":
            game = game[:-2]
            sent = True
        elif text == "undo":
            game = game[:-1]
        elif re.match(r"([KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=?[QRBN])?|O-O(-O)?)[+#]?$", text):
            game.append(text)
    else:
        if text.startswith("move "):
            checks.append((tuple(game), text.split()[1], "move"))
            game.append(text.split()[1])
        elif text.startswith("Hint: "):
            hint = [text.split()[1]]
        elif re.match(r"\d+ -?\d+ \d+ \d+ ", text):
            words = [w for w in text.split()[4:] if not re.match(r"\d+\.|\.\.$", w)]
            if words:
                checks.append((tuple(game + hint), words[0].rstrip("!?"), "line"))
bad = []
for moves, move, kind in dict.fromkeys(checks):
    script = f"xboard\nprotover 2\nforce\nsetboard {fen}\n" + "".join(m + "\n" for m in moves) + move + "\nquit\n"
    out = subprocess.run([kiv], input=script, capture_output=True, text=True, cwd=work).stdout
    if "Illegal move" in out or "tellusererror" in out:
        bad.append(f"{kind} {move} after {' '.join(moves) or 'the FEN'}")
undos = sum(1 for line in log if re.search(r">first *: undo$", line))
lines = sum(1 for c in checks if c[2] == "line")
print(f"retract: remove sent {'yes' if sent else 'no'}, {undos} undo in analysis, "
      f"{sum(1 for c in checks if c[2] == 'move')} moves and {lines} thinking lines checked, {len(bad)} out of step")
for b in bad[:10]: print("FAIL:", b)
sys.exit(0 if sent and undos >= 2 and lines and not bad else 1)
EOF
  echo "logs in $work"
  exit $status
fi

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
  st=*) seconds="${tc#st=}"; timing=(-st "$((seconds / 60)):$(printf %02d $((seconds % 60)))") ;;
  */*) timing=(-mps "${tc%/*}" -tc "${tc#*/}" -inc -1) ;;
  *+*) timing=(-mps 0 -tc "${tc%+*}" -inc "${tc#*+}") ;;
  *) echo "unknown time control $tc" >&2; exit 2 ;;
esac
start=()
[ "$positions" -eq 1 ] && start=(-lpf "$positions_file" -lpi -1)

# A game of 40 moves in a minute takes at most a few minutes.
timeout $((games * 600 + 120)) "$xvfb" -a "$xboard" "${common[@]}" -scp "$opponentCommand" \
  -sd "$work/opponent" -matchGames "$games" "${timing[@]}" "${start[@]}" -ponderNextMove "$([ "$ponder" = yes ] && echo true || echo false)" \
  -saveGameFile "$work/games.pgn" >/dev/null 2>&1
echo "xboard ended with status $?"

"$python" - "$work" "$games" "$uci" "$ponder" "$variant" <<'EOF'
import re, sys
work, wanted, uci, pondering = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4] == "yes"
variant = sys.argv[5]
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
# Chess960: every game from a start position of its own, castling seen.
if variant == "fischerandom":
    starts = [(re.search(r'\[FEN "([^"]*)"\]', g) or [None, ""])[1] for g in games]
    tagged = sum(1 for g in games if re.search(r'\[Variant "fischerandom"\]', g))
    castlings = sum(len(re.findall(r"(?<![-\w])O-O(?:-O)?(?![-\w])", g[g.find("\n\n"):])) for g in games)
    print(f"fischerandom: {tagged} games tagged, {len(set(s for s in starts if s))} different start positions, "
          f"{castlings} castlings in the games")
    if tagged != len(games) or not all(starts):
        failures.append("a game without the fischerandom variant or its start position")
    if not castlings:
        failures.append("no castling in any game")
    opponent_log = f"{work}/opponent_polyglot.log"
    if __import__("os").path.exists(opponent_log) and "UCI_Chess960 value true" not in open(opponent_log, errors="replace").read():
        failures.append("Polyglot did not set UCI_Chess960 for the opponent")
# Illegal moves from either side, and any error Kiv reports; the opponent's
# answers to commands it does not know ("Illegal move: computer") are its own.
for line in re.findall(r".*Illegal move.*|<first *:.*[Ee]rror.*", log):
    if not re.search(r"<second *: Illegal move: [a-z]+$", line.strip()):
        failures.append(f"debug log: {line.strip()}")
# Every line Kiv sent must be one xboard reads: nothing it would take for
# something else or not understand.
protocol = re.compile(
    r"(feature [a-z]+=.*|move ([a-h][1-8][a-h][1-8][qrbn]?|O-O(-O)?)|pong -?\d+|Hint: \S+|Illegal move: \S+|"
    r"Error \([^)]+\): .*|tellusererror .*|telluser .*|(1-0|0-1|1/2-1/2) \{[^}]*\}|resign|offer draw|"
    r"stat01: \d+ \d+ \d+ \d+ \d+.*|-?\d+ -?\d+ \d+ \d+ .*|# .*| .*|)$")
if not uci:
    sent = re.findall(r"^\d+ <first *: (.*)$", log, re.M)
    foreign = [line for line in sent if not protocol.match(line)]
    print(f"Kiv sent {len(sent)} lines; {len(foreign)} of them not protocol")
    failures += [f"not protocol: {line}" for line in foreign[:10]]
# Kiv's scores in the games, as xboard recorded them after its moves
# ("{+0.35/12 0.4}", mates as +1000.NN): from Kiv's side, so that a game
# Kiv won on the board ends with a positive score of Kiv's, a lost one with
# a negative one.
scored = 0
for n, game in enumerate(games, 1):
    tag = lambda name: (re.search(rf'\[{name} "([^"]*)"\]', game) or [None, ""])[1]
    kiv_colour = 0 if tag("White").startswith("Kiv") else 1
    fen = tag("FEN")
    colour = 1 if fen and fen.split()[1] == "b" else 0
    body = re.sub(r"\{-{14}.*?-{14}\}", "", game[game.find("\n\n"):], flags=re.S)
    last, mover = None, None
    for token in re.findall(r"\{[^}]*\}|\S+", body):
        if token.startswith("{"):
            m = re.match(r"\{([+-]?\d+\.\d+)/\d+", token)
            if m and mover == kiv_colour:
                last = float(m[1])
                scored += 1
        elif re.match(r"\d+\.(\.\.)?$", token) or token in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        else:
            mover, colour = colour, colour ^ 1
    result = tag("Result")
    comment = (re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", game.strip()) or [""])[-1]
    if result != "1/2-1/2" and re.search(r"mate|resign", comment, re.I) and last is not None:
        kiv_won = (result == "1-0") == (kiv_colour == 0)
        if (last > 0) != kiv_won:
            failures.append(f"game {n}: Kiv's last score {last:+.2f} in a game it {'won' if kiv_won else 'lost'}")
print(f"{scored} scores of Kiv's in the games")
if not scored:
    failures.append("no scores of Kiv's in the games")
if uci:
    exec(open(f"{work}/uci_check.py").read())
    failures += [f"polyglot log: {line}" for line in foreign_uci_lines(work)]
    adapter = open(f"{work}/polyglot.log", errors="replace").read()
    ponders = len(re.findall(r"Adapter->Engine: go .*\bponder\b", adapter))
    hits = len(re.findall(r"Adapter->Engine: ponderhit", adapter))
    print(f"Kiv: +{score['win']} ={score['draw']} -{score['loss']} in {len(games)} games; "
          f"{ponders} 'go ponder' and {hits} 'ponderhit' from Polyglot")
else:
    # Kiv's notes on its pondering stay in its log.
    ponders = kivlog.count("(in Permanent Brain)")
    hits = kivlog.count("PB Hit!")
    print(f"Kiv: +{score['win']} ={score['draw']} -{score['loss']} in {len(games)} games; "
          f"{ponders} ponder starts and {hits} ponder hits in the last Kiv.log")
if pondering and ponders == 0:
    failures.append("Kiv never pondered")
for f in failures: print("FAIL:", f)
sys.exit(1 if failures else 0)
EOF
status=$?

# The clocks as xboard kept them: the "time" it sent before each of Kiv's
# moves ("otim" for the opponent), in hundredths.
"$python" - "$work" "$tc" "$trace" <<'EOF'
import glob, re, statistics, sys
work, tc, trace = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
log = open(f"{work}/debug.log", errors="replace").read().splitlines()
mps = int(tc.split("/")[0]) if "/" in tc else 0

def hundredths_of(text):  # "m" or "m:ss" minutes
    m, _, sec = text.partition(":")
    return (int(m) * 60 + (int(sec) if sec else 0)) * 100
base = hundredths_of(tc.split("/")[1]) if mps else 0
inc = round(float(tc.split("+")[1]) * 100) if "+" in tc else 0

# Per game: Kiv's clock before each of its moves, the opponent's likewise,
# and for each Kiv move xboard's time from the line that started it to the
# move (milliseconds, from the debug log's stamps).
games, game, last_sent = [], None, None
for line in log:
    m = re.match(r"(\d+) ([<>])(first|second) *: (.*)", line)
    if not m:
        continue
    stamp, way, who, text = int(m[1]), m[2], m[3], m[4]
    if who == "first" and way == ">" and text == "new":
        game = {"kiv": [], "opponent": [], "walls": []}
        games.append(game)
    if game is None:
        continue
    if way == ">" and text.startswith("time "):
        game["kiv" if who == "first" else "opponent"].append(int(text.split()[1]))
    elif who == "first" and way == ">":
        last_sent = stamp
    elif who == "first" and way == "<" and text.startswith("move ") and last_sent is not None:
        game["walls"].append((text.split()[1], stamp - last_sent))
games = [g for g in games if g["walls"]]

def seconds(h): return f"{h / 100:.2f}"
def median(values): return statistics.median(values) if values else None
lowest = min((min(g["kiv"]) for g in games if g["kiv"]), default=None)
longest = max((w for g in games for _, w in g["walls"]), default=0)
print(f"clocks: {len(games)} games; Kiv's smallest clock before a move "
      f"{seconds(lowest) if lowest is not None else '-'} s; its longest move {longest / 1000:.2f} s")
if mps:
    for control in (1, 2, 3):
        left = {who: [g[who][mps * control] - base for g in games if len(g[who]) > mps * control]
                for who in ("kiv", "opponent")}
        if left["kiv"]:
            print(f"  end of control {control}: time left, median over {len(left['kiv'])} games: "
                  f"Kiv {seconds(median(left['kiv']))} s, opponent "
                  f"{seconds(median(left['opponent'])) if left['opponent'] else '-'} s")
else:
    ends = [g["kiv"][-1] for g in games if g["kiv"]]
    if ends:
        print(f"  Kiv's clock before its last move, median {seconds(median(ends))} s")

# Kiv's own share of each move, from its traced reads and writes: from the
# last line it read before the move to the move's line. xboard's time for
# the move beyond that is what the interface adds.
if trace:
    own = []
    for path in sorted(glob.glob(f"{work}/kiv.trace.*"), key=lambda p: int(p.rsplit(".", 1)[1])):
        line_end = None
        for line in open(path, errors="replace"):
            m = re.match(r"([\d.]+) (read|write)\((\d+), \"(.*)\", \d+\)\s+=\s+(\d+)", line)
            if not m:
                continue
            stamp, call, fd, data = float(m[1]), m[2], int(m[3]), m[4]
            if call == "read" and fd == 0 and data.endswith("\\n"):
                line_end = stamp
            elif call == "write" and re.match(r"(best)?move ", data) and line_end is not None:
                own.append((data.split()[1].replace("\\n", ""), (stamp - line_end) * 1000))
    # Each traced move pairs with the next move of the same text in the log.
    walls = [w for g in games for w in g["walls"]]
    added, quick, at = [], [], 0
    for move, mine in own:
        for i in range(at, len(walls)):
            if walls[i][0] == move:
                added.append(walls[i][1] - mine)
                # A move Kiv answers at once still takes xboard a while.
                if mine < 20: quick.append(walls[i][1])
                at = i + 1
                break
    added.sort()
    if added:
        n = len(added)
        q = lambda f: added[min(int(f * len(added)), len(added) - 1)]
        print(f"  trace: {n} of {len(walls)} moves paired; Kiv's own part median "
              f"{median([t for _, t in own]):.1f} ms; xboard's time per move "
              f"beyond it: median {q(0.5):.0f} ms, 90% {q(0.9):.0f} ms, 99% {q(0.99):.0f} ms, "
              f"most {added[-1]:.0f} ms")
        if quick:
            print(f"  moves Kiv answered within 20 ms: {len(quick)}; xboard's time for them median "
                  f"{median(quick):.0f} ms, most {max(quick):.0f} ms")
EOF
echo "logs and games in $work"
exit $status
