#!/usr/bin/env bash
# The desktop program under a window manager (openbox) on an X server of
# 1280 x 1024 (run inside xvfb-run by tests/desktop/checks.sh): the
# main window's frame at its designed place; the results window, first and
# second showing, 220 high collapsed and 374 expanded, frame included, its
# frame at 682, 166.
# Usage: xvfb-window-frames.sh PROGRAM WORK [SHOTS]
# (WORK: a folder for the logs; SHOTS: a folder for pictures of the screen)
set -euo pipefail
PROGRAM=$1 WORK=$2 SHOTS=${3:-}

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
