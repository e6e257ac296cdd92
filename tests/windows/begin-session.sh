#!/usr/bin/env bash
# Begins a Wine session in $WINEPREFIX that is kept until `wineserver -k`, and
# waits until Wine's mount manager names E: removable there:
#   begin-session.sh MORVANE_CLI_EXE
# A program that begins a session itself may ask for the drive types before
# the manager answers, and find E: a fixed drive (no card drive at all);
# between two short programs a session may end. Wine's services, started by
# the session's first program, keep that program's output open: it writes
# nowhere. Waits up to 30 s, a bound and not a timing; exits 1 after it.
set -euo pipefail
cli=$1
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
for _ in $(seq 300); do
  drives=$(wine "$cli" drives 2>/dev/null | tr -d '\r' || true)
  grep -qx 'E:' <<<"$drives" && exit 0
  sleep 0.1
done
echo "Wine names no removable drive E: after 30 s (morvane-cli drives)" >&2
exit 1
