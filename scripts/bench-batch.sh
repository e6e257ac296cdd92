#!/usr/bin/env bash
# Benchmarks of morvane-cli, not a test:
#  1. checksum and in-memory conversion (Google Benchmark, bench/);
#  2. `morvane-cli convert` over N generated files against the I/O floor
#     (bench/io_floor.cpp: the same walk, reads, temporary writes, fsyncs and
#     renames without converting), median of REPS runs each, fresh files each run;
#     and the same with the history of runs (the default) against --no-history;
#  3. peak memory (max RSS) of a batch of 10 files against one of N files.
# The history goes to a folder below WORK, never to the user's own.
#
# Settings (environment): N (10000), REPS (3), JOBS (workers; default: the
# program's own, one per usable processor, at most 8), WORK (folder for the files; default: a new
# temporary folder, removed at the end). Needs the packages of
# scripts/packages.d/batch.txt (libbenchmark-dev, time).
set -euo pipefail
cd "$(dirname "$0")/.."
N=${N:-10000}
REPS=${REPS:-3}
JOBS=${JOBS:-}
if [ -z "${WORK:-}" ]; then
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK"
export MORVANE_HISTORY_DIR="$WORK/history"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
  -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --parallel "$(nproc)" --target morvane-cli io_floor make_images morvane_bench >/dev/null
cli=build-bench/src/cli/morvane-cli
floor=build-bench/bench/io_floor
make_images=build-bench/bench/make_images
# The floor and the program with the same workers: by default the program's
# own choice, one per usable processor and at most 8.
[ -n "$JOBS" ] || JOBS=$(($(nproc) < 8 ? $(nproc) : 8))
jobs=(--jobs "$JOBS")

echo "== machine"
echo "nproc: $(nproc)"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "file system of $WORK: $(df -T "$WORK" | awk 'NR==2 {print $2}')"

echo "== checksum and conversion in memory"
build-bench/bench/morvane_bench --benchmark_repetitions=5 --benchmark_display_aggregates_only=true 2>/dev/null |
  grep -E '_median|^Benchmark|^-'

fresh() {
  rm -rf "$WORK/files"
  "$make_images" "$1" "$WORK/files"
  sync
}

# Prints "seconds maxrss_kb" of one run of the command.
measure() {
  /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt" || {
    echo "failed: $*" >&2
    cat "$WORK/stderr.txt" >&2
    exit 1
  }
  cat "$WORK/time.txt"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
minimum() { sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "== $N files: morvane-cli convert against the I/O floor, with and without history ($REPS runs each, alternating)"
: >"$WORK/floor.txt"
: >"$WORK/cli.txt"
: >"$WORK/nohistory.txt"
for ((i = 1; i <= REPS; i++)); do
  fresh "$N"
  read -r s _ < <(measure "$floor" "${jobs[@]}" "$WORK/files")
  echo "$s" >>"$WORK/floor.txt"
  fresh "$N"
  read -r s _ < <(measure "$cli" convert --no-history "${jobs[@]}" "$WORK/files")
  echo "$s" >>"$WORK/nohistory.txt"
  fresh "$N"
  read -r s _ < <(measure "$cli" convert "${jobs[@]}" "$WORK/files")
  echo "$s" >>"$WORK/cli.txt"
  echo "run $i: floor $(tail -1 "$WORK/floor.txt") s, --no-history $(tail -1 "$WORK/nohistory.txt") s, morvane-cli $s s"
done
# On a disk shared with other work the fastest run is the best estimate of
# each program's own cost; the median is shown as well.
floor_min=$(minimum <"$WORK/floor.txt")
cli_min=$(minimum <"$WORK/cli.txt")
floor_med=$(median <"$WORK/floor.txt")
cli_med=$(median <"$WORK/cli.txt")
echo "fastest: floor ${floor_min} s, morvane-cli ${cli_min} s, ratio $(ratio "$cli_min" "$floor_min") (target <= 1.25)"
echo "median:  floor ${floor_med} s, morvane-cli ${cli_med} s, ratio $(ratio "$cli_med" "$floor_med")"
bare_min=$(minimum <"$WORK/nohistory.txt")
bare_med=$(median <"$WORK/nohistory.txt")
echo "history: fastest ${cli_min} s against ${bare_min} s without, ratio $(ratio "$cli_min" "$bare_min") (target <= 1.10);" \
  "median ${cli_med} s against ${bare_med} s, ratio $(ratio "$cli_med" "$bare_med")"

echo "== peak memory, 10 against $N files"
fresh 10
read -r _ small < <(measure "$cli" convert "${jobs[@]}" "$WORK/files")
fresh "$N"
read -r _ large < <(measure "$cli" convert "${jobs[@]}" "$WORK/files")
echo "max RSS: 10 files ${small} KB, $N files ${large} KB, growth $(awk -v a="$large" -v b="$small" 'BEGIN {printf "%+.1f%%", (a - b) * 100 / b}') (target within 10%)"
