#!/usr/bin/env bash
# Builds Morvane and runs every test: each stage in scripts/test.d, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage##*/}"
  bash "$stage"
done
echo "=== all tests passed"
