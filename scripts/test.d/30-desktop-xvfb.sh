#!/usr/bin/env bash
# Starts the desktop program on a real X server (Xvfb): its main window must
# appear with its title, and a close must write the settings.
set -euo pipefail
program=build/src/gui/morvane
[ -x "$program" ] || { echo "missing $program: run the build stage first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program keeps its settings in the user's configuration folder: use a fresh one.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
settings="$XDG_CONFIG_HOME/Zendrix/Morvane.conf"

xvfb-run -a -s "-screen 0 1024x768x24" env -u QT_QPA_PLATFORM WORK="$work" PROGRAM="$program" bash -euo pipefail -c '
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
'
grep -q '^PosX=349$' "$settings" && grep -q '^Language=0$' "$settings" ||
  { echo "settings not written at close:"; cat "$settings" 2>/dev/null; exit 1; }

# 3. The next start takes the stored language and position.
printf '[General]\nLanguage=1\nPosX=40\nPosY=50\n' >"$settings"
title=$(xvfb-run -a env -u QT_QPA_PLATFORM MORVANE_EXIT_AFTER_SHOW=1 timeout 30 "$program" 2>/dev/null)
[ "$title" = "Morvane - Converting Tool" ] || { echo "stored language not applied: \"$title\""; exit 1; }
grep -q '^PosX=40$' "$settings" && grep -q '^PosY=50$' "$settings" ||
  { echo "stored position not kept:"; cat "$settings"; exit 1; }
echo "desktop program: 3 passed, 0 failed"
