#!/usr/bin/env bash
# Starts the desktop program on a real X server (Xvfb): its main window must
# appear with its title, and a close must write the settings. Then, with a
# window manager drawing frames, the results window must keep its outer
# heights and its place, frame included, from the first showing on.
set -euo pipefail
program=build/src/gui/morvane
[ -x "$program" ] || { echo "missing $program: run the build stage first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program keeps its settings in the user's configuration folder: use a fresh one.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
settings="$XDG_CONFIG_HOME/Zendrix/Morvane.conf"
passed=0

xvfb-run -a -s "-screen 0 1024x768x24" env -u QT_QPA_PLATFORM \
  bash ${MORVANE_TRACE:+-x} scripts/xvfb-desktop-start.sh "$program" "$work"
grep -q '^PosX=349$' "$settings" && grep -q '^Language=0$' "$settings" ||
  { echo "settings not written at close:"; cat "$settings" 2>/dev/null; exit 1; }
passed=$((passed + 2))

# 3. The next start takes the stored language and position.
printf '[General]\nLanguage=1\nPosX=40\nPosY=50\n' >"$settings"
title=$(xvfb-run -a env -u QT_QPA_PLATFORM MORVANE_EXIT_AFTER_SHOW=1 timeout 30 "$program" 2>/dev/null)
[ "$title" = "Morvane - Converting Tool" ] || { echo "stored language not applied: \"$title\""; exit 1; }
grep -q '^PosX=40$' "$settings" && grep -q '^PosY=50$' "$settings" ||
  { echo "stored position not kept:"; cat "$settings"; exit 1; }
passed=$((passed + 1))

# 4. Under a window manager (openbox), at 1280 x 1024: the main window's frame
# at its designed place; the results window, first and second showing, 220
# high collapsed and 374 expanded, frame included, its frame at 682, 166.
# MORVANE_SHOTS names a folder for pictures of the screen, to look at.
rm -f "$settings"
xvfb-run -a -s "-screen 0 1280x1024x24" env -u QT_QPA_PLATFORM \
  bash ${MORVANE_TRACE:+-x} scripts/xvfb-window-frames.sh "$program" "$work" "${MORVANE_SHOTS:-}"
passed=$((passed + 1))
echo "desktop program: $passed passed, 0 failed"
