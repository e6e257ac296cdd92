#!/usr/bin/env bash
# The fuzz build's checks (label "fuzz"), one a function:
#   checks.sh FUZZER MAKE_SEEDS CLI regressions   every saved input that once broke something
#   checks.sh FUZZER MAKE_SEEDS CLI bounded       a bounded libFuzzer run (ASan + UBSan) from seeds of
#                                                 every data version and the demo card
# MORVANE_FUZZ_SECONDS sets the bounded run's length (60 seconds of one
# process). It runs in up to four processes at once (libFuzzer's -fork), one a
# processor this process may use, for that many seconds shared among them:
# the same fuzzing on any machine, in less time where there are cores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
FUZZER=$1 MAKE_SEEDS=$2 CLI=$3 check=$4

regressions() {
  local inputs
  mapfile -t inputs < <(find "$here/regressions" -type f ! -name README.md | sort)
  [ ${#inputs[@]} -gt 0 ] || { echo "no saved inputs in $here/regressions"; exit 0; }
  "$FUZZER" "${inputs[@]}"
  echo "${#inputs[@]} saved inputs pass"
}

bounded() {
  local seconds=${MORVANE_FUZZ_SECONDS:-60} status processes
  processes=$(nproc)
  [ "$processes" -le 4 ] || processes=4
  local -a spread=()
  if [ "$processes" -gt 1 ]; then
    spread=(-fork="$processes")
    seconds=$(((seconds + processes - 1) / processes))
  fi
  # Not local: the trap that removes it runs after the function has returned.
  work=$(mktemp -d /tmp/morvane-fuzz.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/corpus" "$work/artifacts"
  "$MAKE_SEEDS" "$work/seeds" 64
  # The demo card too: every module family fitted somewhere.
  if MORVANE_HISTORY_DIR="$work/history" "$CLI" sample-card "$work/card" >/dev/null 2>&1; then
    find "$work/card" -type f -exec cp {} "$work/seeds/" \;
  fi
  set +e
  "$FUZZER" "$work/corpus" "$work/seeds" "${spread[@]}" -max_total_time="$seconds" -max_len=20000 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1
  status=$?
  set -e
  echo "$processes process(es), $seconds s"
  # One process ends with DONE, -fork with the last of its progress lines.
  grep -E '^(INFO: seed corpus|#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|broken)' "$work/log" || true
  [ "$processes" -eq 1 ] || grep -E '^#[0-9]+: cov:' "$work/log" | tail -1 || true
  if [ "$status" -ne 0 ] || compgen -G "$work/artifacts/*" >/dev/null; then
    tail -50 "$work/log"
    local kept
    kept="$(dirname "$FUZZER")/../artifacts"
    mkdir -p "$kept" && cp "$work/artifacts/"* "$kept/" 2>/dev/null || true
    echo "The fuzzer found a failing input (kept in $kept); add it to fuzz/regressions."
    exit 1
  fi
}

"$check"
