#!/usr/bin/env bash
# Keeps the benchmarks compiling. They are run by scripts/bench-batch.sh, never
# here: timings on a shared machine say nothing, and the batch run is slow.
set -euo pipefail
cmake --workflow --preset bench
