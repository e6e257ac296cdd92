#!/usr/bin/env bash
# Crash consistency (tests/crash, the tests labelled "crash"): morvane-cli
# killed with SIGKILL at random moments while it converts 300 files, 50 times;
# every file must stay its original or become its complete conversion, undo of
# the run killed must bring back every file it replaced, and a last run must
# finish the job and leave no temporary file. Then the same with backup copies
# kept (each must be an original), and runs asked to end with SIGINT, SIGTERM
# and SIGHUP (a closed terminal; each must end itself with 128 + the signal,
# leaving no temporary file). The history the kills left must still be read.
# Power cuts: a model of the disk that keeps only what was flushed, cut after
# every step of a batch and of a card run; and the history failing at each of
# its steps. MORVANE_CRASH_SEED fixes the kills' seed (each test prints it).
set -euo pipefail
cmake --workflow --preset crash
