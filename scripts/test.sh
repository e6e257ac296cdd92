#!/usr/bin/env bash
# Builds Morvane and runs every test: each stage in scripts/test.d, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
# Builds and tests use every processor this process may use (nproc follows
# taskset and cgroups), unless the caller says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# One compiler cache for every build of every checkout: paths inside the
# checkout are hashed as relative, so a new clone finds what an old one built.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
total=$SECONDS
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage##*/}"
  started=$SECONDS
  bash "$stage"
  echo "=== ${stage##*/} passed in $((SECONDS - started)) s"
done
echo "=== all tests passed in $(((SECONDS - total) / 60)) min $(((SECONDS - total) % 60)) s"
