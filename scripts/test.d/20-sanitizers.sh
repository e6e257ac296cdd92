#!/usr/bin/env bash
# The test suite again, core and desktop program, under AddressSanitizer
# (with leak checks) and UndefinedBehaviorSanitizer; the first report fails
# the test. Qt itself is not instrumented, the code that calls it is.
set -euo pipefail
cmake --workflow --preset sanitizers
