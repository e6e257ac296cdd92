#!/usr/bin/env bash
# Crash consistency: morvane-cli killed with SIGKILL at random moments while
# it converts a few hundred files, 50 times; every file must stay its original
# or become its complete conversion, undo of the run killed must bring back
# every file it replaced, and a last run must finish the job and leave no
# temporary file. Then the same with backup copies kept (each must be
# an original), and runs asked to end with SIGINT, SIGTERM and SIGHUP (a
# closed terminal; each must end itself with 128 + the signal, leaving no
# temporary file).
set -euo pipefail
build=build
cmake --preset default >/dev/null
cmake --build --preset default --target crash_consistency morvane-cli morvane_runs_tests
work=$(mktemp -d /tmp/morvane-crash.XXXXXX)
trap 'rm -rf "$work"' EXIT
cli="$build/src/cli/morvane-cli"
# The runs killed leave their history cut short; it must still be read.
export MORVANE_HISTORY_DIR="$work/history"
# One process over whole folders where the command line takes them; otherwise
# a row of single-file runs, which costs a process start per file.
if "$cli" convert --help 2>/dev/null | grep -q 'PATH'; then
  mode=(--batch --files 300 --kills 50)
else
  mode=(--files 100 --kills 30)
fi
seed=${MORVANE_CRASH_SEED:-$RANDOM}
crash() { "$build/tests/crash/crash_consistency" "$cli" "$work" --seed "$seed" "$@"; }
crash "${mode[@]}"
if [[ ${mode[0]} == --batch ]]; then
  crash --batch --files 300 --kills 20 --backup-dir
  crash --batch --files 300 --kills 15 --signal INT
  crash --batch --files 300 --kills 15 --signal TERM --backup-dir
  crash --batch --files 300 --kills 15 --signal HUP
fi
"$cli" history --json >"$work/history.json"
echo "history after the kills: $(grep -c '"id"' "$work/history.json") runs listed"
# Power cuts: a model of the disk that keeps only what was flushed, cut after
# every step of a batch and of a card run; undo must bring back every file.
# And the history failing at each of its steps.
"$build/tests/runs/morvane_runs_tests" --gtest_brief=1 --gtest_filter='PowerCut.*:HistoryFaults.*'
echo "power cuts and history faults: passed"
