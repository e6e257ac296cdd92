#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, one screen of SIZE, 24 bits),
# which ends with it:
#   on-display.sh SIZE COMMAND...
# The server picks a free display number itself and names it once it takes
# connections (-displayfd). xvfb-run -a instead looks for a free number and
# then starts the server on it, and two checks started side by side can pick
# the same one: the second server fails to start.
set -euo pipefail
size=$1
shift
exec {numbers}< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
# A bound against a server that never comes up, not a timing.
read -r -t 60 -u "$numbers" number || { echo "Xvfb did not start" >&2; exit 1; }
exec {numbers}<&-
DISPLAY=:$number "$@"
