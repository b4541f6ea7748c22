#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, seeds their corpora from
# files of the repository, and runs each for a bounded time. Fails on any
# finding (crash, sanitizer report, leak, hang, memory blow-up).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#     SECONDS   run time of each target (default 60)
#     TARGET    a file name of tests/fuzz without .cpp (default all of them)
#   KIV_FUZZ_JOBS   targets run at once (default 4)
#   KIV_JOBS        build jobs (default: the number of processors)
#
# The corpora grow in build-fuzz/corpus/ from run to run; findings land in
# build-fuzz/findings/ (reproduce one with: build-fuzz/fuzz_NAME FILE).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
jobs="${KIV_FUZZ_JOBS:-4}"
build="$root/build-fuzz"
seeds="$root/tests/fuzz/seeds"

echo "== build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIV_FUZZ=ON \
  -DKIV_SANITIZE=address,undefined -DBUILD_TESTING=OFF -DKIV_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KIV_JOBS:-$(nproc)}" --target kiv $(printf 'fuzz_%s ' "${targets[@]}")

# Each line of a file as a seed of its own.
seed_lines() {  # corpus, file, name prefix, line filter (sed expression)
  local n=0
  while IFS= read -r line; do
    printf '%s' "$line" >"$1/$3-$n"
    n=$((n + 1))
  done < <(sed -e "$4" "$2")
}

make_corpus() {  # target
  local dir="$build/corpus/$1"
  mkdir -p "$dir"
  [ -d "$seeds/$1" ] && cp "$seeds/$1"/* "$dir/"
  case "$1" in
    fen) seed_lines "$dir" "$root/data/perftsuite.epd" perft 's/ *;.*//' ;;
    notation | prefs) seed_lines "$dir" "$root/data/eco.txt" eco '1~2d;200q' ;;
    ecotext) split -l 40 -a 3 <(head -n 800 "$root/data/eco.txt") "$dir/eco-" ;;
    database) make_database_seeds "$dir" ;;
    tablebase) make_tablebase_seeds "$dir" ;;
    syzygy) make_syzygy_seeds "$dir" ;;
  esac
}

# Table files behind the two bytes that name their material and scheme (2 to
# 4; a table of scheme 1 is named for scheme 4).
make_tablebase_seeds() {  # corpus
  local materials=(kqk krk kbk knk kpk) file name index scheme
  rm -f "$1"/*.gtb.cp*
  for file in "$seeds"/tablebase/*.gtb.cp* /usr/share/gaviotatb/gtb*/*.gtb.cp*; do
    [ -f "$file" ] || continue
    name="$(basename "$file")"
    scheme="${name##*.cp}"
    for index in "${!materials[@]}"; do
      [ "${materials[$index]}" = "${name%%.*}" ] || continue
      { printf "$(printf '\\x%02x\\x%02x' "$index" "$(((scheme + 1) % 3))")"; cat "$file"; } >"$1/seed-$scheme-$name"
    done
  done
}

# The Syzygy tables of data/syzygy the target knows, behind the byte that
# names the table (its index in tests/fuzz/syzygy.cpp) and the byte that
# says which of its two files the rest is (0 win/draw/loss, 1 DTZ).
make_syzygy_seeds() {  # corpus
  local tables=(KQvK KRvK KPvK KBNvK KPPvK KQvKR KRvKB KPvKP KNvKN) index kind
  rm -f "$1"/seed-*.rtb*
  for index in "${!tables[@]}"; do
    for kind in 0 1; do
      local file="$root/data/syzygy/${tables[$index]}.rtb$([ "$kind" = 0 ] && echo w || echo z)"
      { printf "$(printf '\\x%02x\\x%02x' "$index" "$kind")"; cat "$file"; } >"$1/seed-$(basename "$file")"
    done
  done
}

# Book.db, Learn.db and Eco.db as the engine writes them, from the seeds above.
make_database_seeds() {  # corpus
  local work
  work="$(mktemp -d)"
  head -n 400 "$root/data/eco.txt" >"$work/eco.txt"
  cp "$seeds/pgn/games.pgn" "$seeds/prefs/prefs.txt" "$work/"
  (cd "$work" && printf 'eco eco.txt\nbookup games.pgn\nprefs prefs.txt\nquit\n' | "$build/kiv" >/dev/null 2>&1)
  for db in Book Learn Eco; do cp "$work/$db.db" "$1/$db.db"; done
  rm -rf "$work"
}

mkdir -p "$build/findings" "$build/logs"
run_target() {  # target; exit status of the fuzzer
  local log="$build/logs/$1.log"
  "$build/fuzz_$1" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$1-" "$build/corpus/$1" >"$log" 2>&1
}

for target in "${targets[@]}"; do make_corpus "$target"; done
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzzing $target for $seconds s"
  rm -f "$build/logs/$target.status"
  (
    status=0
    run_target "$target" || status=$?
    echo "$status" >"$build/logs/$target.status"
  ) &
done
wait

failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "$build/logs/$target.status" 2>/dev/null)" = 0 ]; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")"
    echo "$target: no finding in ${runs:-?} runs"
  else
    failed+=("$target")
    echo "== $target: FINDING (log $build/logs/$target.log)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20 || true
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzzing found faults in: ${failed[*]}"; exit 1; }
echo "Fuzzing found nothing."
