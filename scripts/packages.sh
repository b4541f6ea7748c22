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
    { $sudo apt-get update -q >/dev/null && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null; }
}

BUILD_PACKAGES=(g++ cmake ninja-build libdb5.3-dev libgaviotatb-dev)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev gaviotatb)
# The second compiler the code must build with, and its fuzzing engine.
CLANG_PACKAGES=(clang libclang-rt-dev)
# Oracles and checkers some tests use when present; they skip without them.
OPTIONAL_TEST_PACKAGES=(stockfish pgn-extract)
