#!/usr/bin/env bash
# Builds Morvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [ $# -eq 0 ]; then exec build/src/cli/morvane-cli --help; fi
exec build/src/cli/morvane-cli "$@"
