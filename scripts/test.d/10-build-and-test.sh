#!/usr/bin/env bash
# The normal build and its test suite.
set -euo pipefail
cmake --preset default
cmake --build --preset default
ctest --preset default
