#!/usr/bin/env bash
# Builds Morvane and starts the desktop program. With arguments, runs the
# command-line tool instead (scripts/run.sh convert FILE, scripts/run.sh card DRIVE).
set -euo pipefail
cd "$(dirname "$0")/.."
# Builds and tests use every processor this process may use (nproc follows
# taskset and cgroups), unless the caller says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ $# -gt 0 ]; then exec build/src/cli/morvane-cli "$@"; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; start it on one (or under xvfb-run) to see the window" >&2
fi
exec build/src/gui/morvane
