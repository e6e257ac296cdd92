#!/usr/bin/env bash
# The test suite again, core and desktop program, under AddressSanitizer
# (with leak checks) and UndefinedBehaviorSanitizer; the first report fails
# the test. Qt itself is not instrumented, the code that calls it is.
set -euo pipefail
build=build-asan
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMORVANE_BUILD_GUI=ON -DMORVANE_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build "$build" -j2
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2
