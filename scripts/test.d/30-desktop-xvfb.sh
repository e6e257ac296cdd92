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

xvfb-run -a -s "-screen 0 1024x768x24" env -u QT_QPA_PLATFORM WORK="$work" PROGRAM="$program" bash -euo pipefail ${MORVANE_TRACE:+-x} -c '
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
xvfb-run -a -s "-screen 0 1280x1024x24" env -u QT_QPA_PLATFORM WORK="$work" PROGRAM="$program" \
  SHOTS="${MORVANE_SHOTS:-}" bash -euo pipefail ${MORVANE_TRACE:+-x} -c '
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "window manager did not start"; cat "$WORK/openbox.log"; exit 1; }

  # "left top height" of a window with its frame; "" while it is not framed and shown.
  outer() {
    local info extents
    info=$(xwininfo -id "$1" 2>/dev/null) || return 0
    grep -q "IsViewable" <<<"$info" || return 0
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= //p" | tr -d " ")
    [ -n "$extents" ] || return 0
    IFS=, read -r fl fr ft fb <<<"$extents"
    awk -v l="$fl" -v r="$fr" -v t="$ft" -v b="$fb" "
      /Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4}
      /^  Height/ {h=\$2}
      END {print x-l, y-t, h+t+b}" <<<"$info"
  }
  # Waits up to 5 s for window $1 to show the outer geometry $2; says what it showed.
  expect_outer() {
    local seen=""
    for _ in $(seq 50); do
      seen=$(outer "$1")
      [ "$seen" = "$2" ] && { echo "  $3: $seen"; return 0; }
      sleep 0.1
    done
    echo "$3: outer left top height \"$seen\", expected \"$2\""; exit 1
  }
  shot() { [ -n "$SHOTS" ] && command -v import >/dev/null && import -window root "$SHOTS/$1.png" || true; }
  click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

  "$PROGRAM" >"$WORK/wm.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  main=""
  for _ in $(seq 100); do main=$(xdotool search --name "^Morvane - Konvertierungstool$" 2>/dev/null | head -1 || true); [ -n "$main" ] && break; sleep 0.1; done
  [ -n "$main" ] || { echo "no main window"; cat "$WORK/wm.log"; exit 1; }
  for _ in $(seq 50); do [ -n "$(outer "$main")" ] && break; sleep 0.1; done
  menuBar=$(( $(xwininfo -id "$main" | awk "/^  Height/ {print \$2}") - 228 ))
  [ "$(outer "$main" | cut -d" " -f1,2)" = "349 120" ] || { echo "main window frame at $(outer "$main")"; exit 1; }
  echo "  main window: $(outer "$main")"
  shot main

  for showing in first second; do
    # The single-file start button, with no file named: the run ends in the results window.
    click "$main" $((8 + 376 + 19)) $((menuBar + 108 + 20 + 19))
    results=""
    for _ in $(seq 100); do results=$(xdotool search --name "^Morvane-Ergebnisse$" 2>/dev/null | head -1 || true); [ -n "$results" ] && break; sleep 0.1; done
    [ -n "$results" ] || { echo "no results window"; cat "$WORK/wm.log"; exit 1; }
    expect_outer "$results" "682 166 220" "$showing showing, collapsed"
    shot "results-$showing-collapsed"
    click "$results" 160 170  # DetailButton
    expect_outer "$results" "682 166 374" "$showing showing, expanded"
    shot "results-$showing-expanded"
    click "$results" 76 324  # OKErgebnis
    for _ in $(seq 50); do [ -z "$(outer "$results")" ] && break; sleep 0.1; done
    [ -z "$(outer "$results")" ] || { echo "results window still open"; exit 1; }
  done
'
passed=$((passed + 1))
echo "desktop program: $passed passed, 0 failed"
