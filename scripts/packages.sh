# Installs the Debian packages given as arguments that are not installed yet.
# Sourced by the set-up scripts; needs root (or sudo) only when something is missing.
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null ||
    { $sudo apt-get update -q >/dev/null && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null; } ||
    { echo "Cannot install: ${missing[*]}" >&2; return 1; }
}

BUILD_PACKAGES=(g++ cmake ninja-build libdb5.3-dev libgaviotatb-dev libfathom-dev)
# The test libraries, the Gaviota tables, and every program a test runs as
# an oracle or a checker: stockfish (perft, Polyglot's engine), polyglot
# (books and keys), pgn-extract, scid (tkscid), pychess (with python3),
# man-db (man), and xboard and fairymax, which the README's commands name.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev gaviotatb
  stockfish polyglot pgn-extract scid pychess python3 man-db xboard fairymax)
# The second compiler the code must build with, and its fuzzing engine.
CLANG_PACKAGES=(clang libclang-rt-dev)
