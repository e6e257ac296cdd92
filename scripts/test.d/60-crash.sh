#!/usr/bin/env bash
# Crash consistency: morvane-cli killed with SIGKILL at random moments while
# it converts a few hundred files, 50 times; every file must stay its original
# or become its complete conversion, and a last run must finish the job.
set -euo pipefail
build=build
cmake --preset default >/dev/null
cmake --build --preset default --target crash_consistency morvane-cli
work=$(mktemp -d /tmp/morvane-crash.XXXXXX)
trap 'rm -rf "$work"' EXIT
cli="$build/src/cli/morvane-cli"
# One process over whole folders where the command line takes them; otherwise
# a row of single-file runs, which costs a process start per file.
if "$cli" convert --help 2>/dev/null | grep -q 'PATH'; then
  mode=(--batch --files 300 --kills 50)
else
  mode=(--files 100 --kills 30)
fi
"$build/tests/crash/crash_consistency" "$cli" "$work" --seed "${MORVANE_CRASH_SEED:-$RANDOM}" "${mode[@]}"
