#!/usr/bin/env bash
# Measures a playing-strength level the way the README's table was measured:
# Kiv at UCI_Elo ELO against Stockfish 15.1 at its own limited level (or
# against another level of Kiv's, for the levels below Stockfish's lowest),
# 60 s + 0.6 s a game, one thread and 64 MB each, openings drawn at random
# and played with both colours, under fastchess. Prints fastchess's result
# and the rating it gives the level.
#
#   scripts/strength_match.sh --elo ELO (--stockfish ELO | --kiv-level ELO RATING)
#                             --openings FILE [--games N] [--concurrency N]
#                             [--kiv PATH] [--fastchess PATH] [--out DIR]
#
#   --stockfish ELO        the opponent: Stockfish at UCI_LimitStrength, UCI_Elo ELO (1350 up)
#   --kiv-level ELO RATING the opponent: Kiv at UCI_Elo ELO, whose measured rating is RATING
#   --openings FILE        start positions, one FEN or EPD a line
#   --games N              games in all, even (default 100)
#   --concurrency N        games at once (default 6; keep a core for each)
#   --kiv PATH             the engine (default build/kiv)
#   --fastchess PATH       the match runner (default: fastchess on the PATH)
#   --out DIR              where the PGN and log go (default a temporary directory)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

elo="" opponent="" anchor="" openings="" games=100 concurrency=6 kiv="$root/build/kiv" fastchess=fastchess out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --elo) elo=$2; shift 2 ;;
        --stockfish) opponent=stockfish anchor=$2 opponent_elo=$2; shift 2 ;;
        --kiv-level) opponent=kiv opponent_elo=$2 anchor=$3; shift 3 ;;
        --openings) openings=$2; shift 2 ;;
        --games) games=$2; shift 2 ;;
        --concurrency) concurrency=$2; shift 2 ;;
        --kiv) kiv=$2; shift 2 ;;
        --fastchess) fastchess=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) echo "strength_match.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -n "$elo" ] && [ -n "$opponent" ] && [ -n "$openings" ] || { sed -n '9,20p' "$0" >&2; exit 2; }
[ -r "$openings" ] || { echo "strength_match.sh: cannot read $openings" >&2; exit 2; }
[ -x "$kiv" ] || { echo "strength_match.sh: no engine at $kiv (build it first)" >&2; exit 2; }
command -v "$fastchess" >/dev/null || { echo "strength_match.sh: fastchess not found ($fastchess)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/kiv-strength-XXXXXX)
mkdir -p "$out/kiv" "$out/opponent"

limited=(option.UCI_LimitStrength=true)
if [ "$opponent" = stockfish ]; then
    stockfish=$(PATH="$PATH:/usr/games" command -v stockfish) || { echo "strength_match.sh: stockfish not found (apt-get install stockfish)" >&2; exit 2; }
    second=(cmd="$stockfish" name=opponent "${limited[@]}" option.UCI_Elo="$opponent_elo")
else
    second=(cmd="$kiv" name=opponent dir="$out/opponent" "${limited[@]}" option.UCI_Elo="$opponent_elo")
fi
"$fastchess" -engine cmd="$kiv" name=kiv dir="$out/kiv" "${limited[@]}" option.UCI_Elo="$elo" \
    -engine "${second[@]}" \
    -each tc=60+0.6 option.Hash=64 option.Threads=1 \
    -openings file="$openings" format=epd order=random -srand "${RANDOM}${RANDOM}" \
    -resign movecount=5 score=1000 twosided=true -maxmoves 250 \
    -rounds $((games / 2)) -repeat -concurrency "$concurrency" -recover \
    -pgnout file="$out/games.pgn" notation=san -log file="$out/fastchess.log" level=warn \
    -config outname="$out/config.json" \
    | tee "$out/fastchess.out" | grep -E '^(Results of|Elo:|Games:|Points:)' || true

# The level's score over the decided games, and the rating it gives against the anchor.
awk -v anchor="$anchor" -v elo="$elo" '
    /^\[White "/ { white = $2 } /^\[Result "/ {
        r = $2; gsub(/"|\]/, "", r); kivWhite = (white == "\"kiv\"]")
        if (r == "1/2-1/2") { d++ } else if (r == "1-0" || r == "0-1") { if ((r == "1-0") == kivWhite) w++; else l++ }
    }
    END {
        n = w + d + l; if (!n) { print "no games decided"; exit 1 }
        s = (w + d / 2) / n; c = s < 0.001 ? 0.001 : s > 0.999 ? 0.999 : s
        printf "Kiv at %s: %d games, +%d =%d -%d, score %.3f: rating %.0f (opponent rated %s)\n", elo, n, w, d, l, s, anchor - 400 * log(1 / c - 1) / log(10), anchor
    }' "$out/games.pgn"
echo "games and log: $out"
