#!/usr/bin/env bash
# The desktop program on a real X server (Xvfb), one check a function:
#   checks.sh PROGRAM FUNCTION
# Each check keeps the program's settings in a configuration folder of its own.
# MORVANE_SHOTS names a folder for pictures of the screen, to look at.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PROGRAM=$1
check=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
settings="$XDG_CONFIG_HOME/Zendrix/Morvane.conf"
unset QT_QPA_PLATFORM

# The main window appears with its German title and width; a close writes the
# settings with the designed place and the default language.
start_and_close() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash ${MORVANE_TRACE:+-x} "$here/xvfb-desktop-start.sh" "$PROGRAM" "$work"
  grep -q '^PosX=349$' "$settings" && grep -q '^Language=0$' "$settings" ||
    { echo "settings not written at close:"; cat "$settings" 2>/dev/null; exit 1; }
}

# The next start takes the stored language and position.
stored_settings() {
  mkdir -p "$(dirname "$settings")"
  printf '[General]\nLanguage=1\nPosX=40\nPosY=50\n' >"$settings"
  local title
  title=$(xvfb-run -a env MORVANE_EXIT_AFTER_SHOW=1 timeout 30 "$PROGRAM" 2>/dev/null)
  [ "$title" = "Morvane - Converting Tool" ] || { echo "stored language not applied: \"$title\""; exit 1; }
  grep -q '^PosX=40$' "$settings" && grep -q '^PosY=50$' "$settings" ||
    { echo "stored position not kept:"; cat "$settings"; exit 1; }
}

# Under a window manager (openbox), at 1280 x 1024: the frames of the main and
# the results window at their designed places and heights.
window_frames() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash ${MORVANE_TRACE:+-x} "$here/xvfb-window-frames.sh" "$PROGRAM" "$work" "${MORVANE_SHOTS:-}"
}

"$check"
