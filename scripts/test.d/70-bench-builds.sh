#!/usr/bin/env bash
# Keeps the benchmarks compiling. They are run by tools/bench-batch.sh, never
# here: timings on a shared machine say nothing, and the batch run is slow.
set -euo pipefail
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
  -DMORVANE_BUILD_BENCH=ON
cmake --build build-bench -j2
