#!/usr/bin/env bash
# The desktop program on a bare X server (run inside xvfb-run by
# tests/desktop/checks.sh): its main window appears under its German
# title, 442 wide; shown and then closed as by the user, it prints its title.
# The caller checks the settings that close wrote.
# Usage: xvfb-desktop-start.sh PROGRAM WORK (WORK: a folder for the logs)
set -euo pipefail
PROGRAM=$1 WORK=$2

# 1. The main window appears on the X server under its German title, 442 wide.
"$PROGRAM" >"$WORK/first.log" 2>&1 &
pid=$!
found=""
for _ in $(seq 100); do
  if xwininfo -name "Morvane - Konvertierungstool" >"$WORK/window.txt" 2>/dev/null; then found=yes; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ -z "$found" ]; then echo "no window titled \"Morvane - Konvertierungstool\""; cat "$WORK/first.log"; exit 1; fi
grep -q "Width: 442" "$WORK/window.txt" || { echo "main window not 442 wide"; cat "$WORK/window.txt"; exit 1; }
echo "window \"Morvane - Konvertierungstool\" shown"

# 2. Shown, then closed as by the user: the title is printed and the settings written.
title=$(MORVANE_EXIT_AFTER_SHOW=1 timeout 30 "$PROGRAM" 2>"$WORK/second.log")
[ "$title" = "Morvane - Konvertierungstool" ] || { echo "title after show: \"$title\""; cat "$WORK/second.log"; exit 1; }
