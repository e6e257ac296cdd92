#!/usr/bin/env bash
# A bounded libFuzzer run (ASan + UBSan) over a file's whole way through the
# tool, from seeds of every data version, after every saved regression input:
# the CTest tests labelled "fuzz" of the fuzz build (fuzz/checks.sh).
set -euo pipefail
cmake --workflow --preset fuzz
