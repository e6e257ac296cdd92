#!/usr/bin/env bash
# Benchmarks of the history, not a test. In one run, alternating, REPS times each:
#  1. what one big run kept in the history costs the runs after it: a
#     10-file `convert` and `history --json` with a BIG-file run kept, against
#     the same with an empty history (time and peak memory; target 1.1 at most);
#  2. undo of a run against the conversion that made it, at N files each
#     (target 1.0 at most).
# The history goes to folders below WORK, never to the user's own.
#
# Settings (environment): BIG (25000), N (10000), REPS (3), JOBS (workers for
# both sides; default: the program's own, one per usable processor, at most
# 8), WORK (default: a new temporary folder, removed at the end). Needs the
# packages of scripts/packages.d/batch.txt (time).
set -euo pipefail
cd "$(dirname "$0")/.."
BIG=${BIG:-25000}
N=${N:-10000}
REPS=${REPS:-3}
[ -n "${JOBS:-}" ] || JOBS=$(($(nproc) < 8 ? $(nproc) : 8))
if [ -z "${WORK:-}" ]; then
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
  -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --parallel "$(nproc)" --target morvane-cli make_images >/dev/null
cli=build-bench/src/cli/morvane-cli
make_images=build-bench/bench/make_images

echo "== machine"
echo "nproc: $(nproc), workers: $JOBS"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "file system of $WORK: $(df -T "$WORK" | awk 'NR==2 {print $2}')"

# Prints "seconds maxrss_kb" of one run of the command, its history in $1.
measure() {
  local history=$1
  shift
  local started ended
  started=$(date +%s%N)
  MORVANE_HISTORY_DIR=$history /usr/bin/time -f '%M' -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt" || {
    echo "failed: $*" >&2
    cat "$WORK/stderr.txt" >&2
    exit 1
  }
  ended=$(date +%s%N)
  # Milliseconds from the clock: /usr/bin/time gives hundredths only.
  echo "$(awk -v a="$started" -v b="$ended" 'BEGIN {printf "%.3f", (b - a) / 1e9}') $(cat "$WORK/time.txt")"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
fresh() {
  rm -rf "$2"
  "$make_images" "$1" "$2"
  sync
}

echo "== a 10-file convert and history --json, with a $BIG-file run kept against an empty history"
fresh "$BIG" "$WORK/big"
rm -rf "$WORK/kept" "$WORK/empty"
measure "$WORK/kept" "$cli" convert --jobs "$JOBS" "$WORK/big" >/dev/null
mkdir -p "$WORK/empty"
for what in small-kept small-empty list-kept list-empty; do : >"$WORK/$what.s"; : >"$WORK/$what.kb"; done
for ((i = 1; i <= REPS; i++)); do
  for history in kept empty; do
    # A run that keeps its originals: it lists the history and checks its size limit at its end.
    fresh 10 "$WORK/small"
    read -r s kb < <(measure "$WORK/$history" "$cli" convert --jobs "$JOBS" "$WORK/small")
    echo "$s" >>"$WORK/small-$history.s"
    echo "$kb" >>"$WORK/small-$history.kb"
    # Undone again, so that the history holds the big run alone.
    measure "$WORK/$history" "$cli" undo >/dev/null
    read -r s kb < <(measure "$WORK/$history" "$cli" history --json)
    echo "$s" >>"$WORK/list-$history.s"
    echo "$kb" >>"$WORK/list-$history.kb"
  done
done
for what in small list; do
  ks=$(median <"$WORK/$what-kept.s") es=$(median <"$WORK/$what-empty.s")
  kk=$(median <"$WORK/$what-kept.kb") ek=$(median <"$WORK/$what-empty.kb")
  label=$([ "$what" = small ] && echo "10-file convert" || echo "history --json ")
  echo "$label: time ${ks} s against ${es} s, ratio $(ratio "$ks" "$es"); memory ${kk} KB against ${ek} KB," \
    "ratio $(ratio "$kk" "$ek") (target <= 1.10 for both)"
done

echo "== undo against the conversion that made the run, $N files ($REPS runs each)"
: >"$WORK/convert.s"
: >"$WORK/undo.s"
: >"$WORK/ratios"
for ((i = 1; i <= REPS; i++)); do
  rm -rf "$WORK/undo-history"
  fresh "$N" "$WORK/files"
  read -r s _ < <(measure "$WORK/undo-history" "$cli" convert --jobs "$JOBS" "$WORK/files")
  echo "$s" >>"$WORK/convert.s"
  sync
  read -r u _ < <(measure "$WORK/undo-history" "$cli" undo --jobs "$JOBS")
  echo "$u" >>"$WORK/undo.s"
  echo "$(ratio "$u" "$s")" >>"$WORK/ratios"
  echo "run $i: convert $s s, undo $u s, ratio $(ratio "$u" "$s")"
done
cs=$(median <"$WORK/convert.s") us=$(median <"$WORK/undo.s")
echo "median: undo ${us} s against convert ${cs} s, ratio $(ratio "$us" "$cs") (target <= 1.00)"
# Each undo right after its conversion: the pair shares the disk's mood of the moment.
echo "median of the runs' own ratios: $(median <"$WORK/ratios")"
