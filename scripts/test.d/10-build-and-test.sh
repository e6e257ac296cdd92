#!/usr/bin/env bash
# The normal build and its test suite.
set -euo pipefail
cmake --workflow --preset default
