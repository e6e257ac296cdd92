#!/usr/bin/env bash
# The Windows desktop program as a user meets it, under Wine on an X server:
# tests/windows/checks.sh runs this on an X server of its own (on-display.sh),
# in a Wine prefix of its own with drive E: (the folder CARD) reported as
# removable. In each language:
#  - the main window appears under its title;
#  - a card run started with the card picture converts the demo card that
#    morvane-cli wrote to E:, and the results window shows;
#  - the browse button opens the system's file dialog (Wine's own: a dialog
#    window that Wine leaves untitled, where Qt's would be titled "Öffnen");
#  - a start that closes itself once shown (MORVANE_EXIT_AFTER_SHOW) writes
#    the settings to HKCU\SOFTWARE\Zendrix\Morvane as REG_DWORD values.
# Without a window manager Wine takes no key chords (Alt+F4, Ctrl+O) from
# xdotool, so everything here is done with the mouse.
# With GRABS set, pictures of the windows go there.
# Usage: wine-desktop-check.sh MORVANE_EXE MORVANE_CLI_EXE CARD [GRABS]
set -euo pipefail
exe=$1 cli=$2 card=$3 grabs=${4:-}
key='HKCU\Software\Zendrix\Morvane'
languages=(de en fr)
titles=("Morvane - Konvertierungstool" "Morvane - Converting Tool" "Morvane - Outil de conversion")
# Window names as patterns: xdotool matches regular expressions, and the
# accented letter is left to the dot.
results='^Morvane.(Ergebnisse|Results|R.+sultats)$'
card_files=(BACKUP/BACKUP01.PAR PARASET/1.SET PARASET/2.SET PARASET/3.SET PARASET/4.SET PARASET/5.SET)

fail() {
  echo "Windows desktop program: $*" >&2
  exit 1
}

# The id of the first visible window whose name matches, waiting up to 30 s.
wait_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

wait_gone() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

grab() {
  [ -z "$grabs" ] && return 0
  sleep 0.5 # let the window finish painting
  import -window "$1" "$grabs/$2.png"
}

# The id of a dialog window owned by window $1, waiting up to 30 s.
wait_dialog_of() {
  local id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      xprop -id "$id" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE 2>/dev/null |
        grep -q "window id # $(printf '0x%x' "$1")" || continue
      echo "$id"
      return 0
    done
    sleep 0.1
  done
  return 1
}

# A click at x, y of a window's client area (Wine gives the X window exactly
# that, without a window manager there is no frame).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# The version digits at image offsets 2 and 4, as "60" for data version 6.0.
version_of() { printf '%s%s' "$(od -An -c -j2 -N1 "$1" | tr -d ' ')" "$(od -An -c -j4 -N1 "$1" | tr -d ' ')"; }

stop_program() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# A session begun and kept until stop_program, in which Wine's mount manager
# already names E: removable (begin-session.sh says why).
begin_session() {
  "$(dirname "$0")/begin-session.sh" "$cli" || fail "morvane-cli drives does not list E:"
}

[ -n "$grabs" ] && mkdir -p "$grabs"
# A Wine session begun without a display (the tests on the offscreen platform,
# morvane-cli) would be taken over and show no window on the X server.
stop_program
before=$(mktemp -d)
trap 'stop_program; rm -rf "$before"' EXIT

for n in 0 1 2; do
  lang=${languages[n]}
  begin_session
  # The language the program starts in comes from the registry.
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  wine reg add "$key" /v Language /t REG_DWORD /d "$n" /f >/dev/null

  # A fresh demo card on E:, and a copy to compare with.
  rm -rf "${card:?}"/* "${before:?}"/*
  wine "$cli" sample-card 'E:\' >/dev/null || fail "morvane-cli sample-card E:\\ failed"
  cp -r "$card"/. "$before"/

  wine "$exe" >/dev/null 2>&1 &
  disown # ended by stop_program, without a "Killed" line from the shell
  main=$(wait_window "^${titles[n]}\$") || fail "no window titled \"${titles[n]}\""
  echo "window \"${titles[n]}\" shown"
  grab "$main" "main-$lang"

  # The X window holds the client area: the menu bar, then the 228 pixels of
  # the panel and the status bar.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  menu=$((HEIGHT - 228))
  if [ "$WIDTH" -ne 442 ] || [ "$menu" -lt 10 ] || [ "$menu" -gt 40 ]; then
    fail "main window is ${WIDTH}x${HEIGHT}, expected 442 wide with a menu bar above 228"
  fi

  # Card run: the card picture (group at 8,12; picture at 376,20, 38 square).
  # E:, the one removable drive, is the list's first item and so selected.
  click "$main" $((8 + 376 + 19)) $((menu + 12 + 20 + 19))
  shown=$(wait_window "$results") || fail "no results window after the card run ($lang)"
  grab "$shown" "results-$lang"
  converted=0
  for f in "${card_files[@]}"; do
    if [ "$(version_of "$card/$f")" = 60 ]; then
      converted=$((converted + 1))
    else
      cmp -s "$card/$f" "$before/$f" || fail "$f is neither converted nor left as it was ($lang)"
    fi
  done
  [ "$converted" -eq 5 ] || fail "$converted of the demo card's six files are at 6.0, expected 5 ($lang)"
  echo "card run on E: converted the demo card"
  click "$shown" $((39 + 37)) $((158 + 12)) # its close button
  wait_gone "$results" || fail "results window did not close ($lang)"

  # Browse: the browse button (group at 8,108; button at 260,28, 105 x 25).
  click "$main" $((8 + 260 + 52)) $((menu + 108 + 28 + 12))
  chooser=$(wait_dialog_of "$main") || fail "the browse button opened no file dialog ($lang)"
  # Qt's own dialog would carry its caption in the program's language.
  name=$(xdotool getwindowname "$chooser")
  [ -z "$name" ] || [ "$name" = Open ] || fail "the file dialog is titled \"$name\", not Wine's own ($lang)"
  grab "$chooser" "browse-$lang"
  echo "browse button opened the file dialog"
  stop_program

  # Shown, then closed as by the user: the settings go to the registry.
  begin_session
  MORVANE_EXIT_AFTER_SHOW=1 timeout 60 wine "$exe" >/dev/null 2>&1 || fail "the closing start failed ($lang)"
  settings=$(wine reg query "$key" | tr -d '\r')
  expect() {
    grep -qE "^ +$1 +$2 +$3\$" <<<"$settings" || { echo "$settings"; fail "$1 is not $2 $3 ($lang)"; }
  }
  expect PosX REG_DWORD 0x15d
  expect PosY REG_DWORD 0x78
  expect CardDrive REG_DWORD 0x0
  expect Language REG_DWORD "0x$n"
  echo "settings in $key: PosX, PosY, CardDrive and Language as REG_DWORD"
  stop_program # the next language begins a session of its own
done
echo "Windows desktop program: 3 languages passed"
