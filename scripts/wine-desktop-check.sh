#!/usr/bin/env bash
# The Windows desktop program as a user meets it, under Wine on an X server:
# the Windows test stage runs this inside xvfb-run, with WINEPREFIX set up and
# drive E: (the folder CARD) reported as removable. In each language:
#  - the main window appears under its title, with E: in the drive list;
#  - a card run on E: converts the demo card written by morvane-cli;
#  - the About box opens from the Help menu;
#  - the browse button opens the system's file dialog, and the file chosen
#    there ends up in the registry as OpenDir;
#  - closing writes the settings to HKCU\SOFTWARE\Zendrix\Morvane, integers as
#    REG_DWORD and the folder as REG_SZ.
# With GRABS set, pictures of the windows go there.
# Usage: wine-desktop-check.sh MORVANE_EXE MORVANE_CLI_EXE CARD [GRABS]
set -euo pipefail
exe=$1 cli=$2 card=$3 grabs=${4:-}
key='HKCU\Software\Zendrix\Morvane'
languages=(de en fr)
titles=("Morvane - Konvertierungstool" "Morvane - Converting Tool" "Morvane - Outil de conversion")
# Window names as patterns: xdotool matches regular expressions, and the
# accented letters are left to the dot.
results='^Morvane.(Ergebnisse|Results|R.+sultats)$'
about='^(Info .+ber|About|Infos sur de) Morvane$'
dialog='^Open$'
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
  sleep 0.5  # let the window finish painting
  import -window "$1" "$grabs/$2.png"
}

# Keys go to the window that has the X input focus; without a window manager,
# give it to the window first.
keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" key --delay 100 "$@"
}

# The version digits at image offsets 2 and 4, as "60" for data version 6.0.
version_of() { od -An -c -j2 -N3 "$1" | tr -d ' \n' | sed 's/^\(.\).\(.\)$/\1\2/'; }

[ -n "$grabs" ] && mkdir -p "$grabs"
before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT

for n in 0 1 2; do
  lang=${languages[n]}
  # The language the program starts in comes from the registry.
  wine reg add "$key" /v Language /t REG_DWORD /d "$n" /f >/dev/null

  # A fresh demo card on E:, and a copy to compare with.
  rm -rf "${card:?}"/* "${before:?}"/*
  wine "$cli" sample-card 'E:\' >/dev/null || fail "morvane-cli sample-card E:\\ failed"
  cp -r "$card"/. "$before"/

  timeout 300 wine "$exe" >"$before.log" 2>&1 &
  program=$!
  main=$(wait_window "^${titles[n]}\$") || { cat "$before.log"; fail "no window titled \"${titles[n]}\""; }
  echo "window \"${titles[n]}\" shown"
  grab "$main" "main-$lang"

  # Wine lets the X window hold the client area: the menu bar, then the 228
  # pixels of the panel and the status bar.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  menu=$((HEIGHT - 228))
  [ "$WIDTH" -eq 442 ] && [ "$menu" -gt 10 ] && [ "$menu" -lt 40 ] || fail "main window is ${WIDTH}x${HEIGHT}"

  # Card run: the picture button of the card group (group at 8,12; button at 376,20, 38 wide).
  xdotool mousemove --window "$main" $((8 + 376 + 19)) $((menu + 12 + 20 + 19)) click 1
  shown=$(wait_window "$results") || fail "no results window after the card run ($lang)"
  grab "$shown" "results-$lang"
  keys "$shown" Escape
  wait_gone "$results" || fail "results window did not close ($lang)"

  converted=0
  for f in "${card_files[@]}"; do
    if [ "$(version_of "$card/$f")" = 60 ]; then
      converted=$((converted + 1))
    else
      cmp -s "$card/$f" "$before/$f" || fail "$f is neither converted nor left as it was ($lang)"
    fi
  done
  [ "$converted" -eq 5 ] || fail "$converted of the demo card's files are at 6.0, expected 5 ($lang)"
  echo "card run on E: converted the demo card"

  # About box from the Help menu (its only item).
  keys "$main" alt+h Return
  box=$(wait_window "$about") || fail "no About box ($lang)"
  grab "$box" "about-$lang"
  keys "$box" Escape
  wait_gone "$about" || fail "About box did not close ($lang)"

  # Browse: the browse button (group at 8,108; button at 260,28, 105 x 25).
  xdotool mousemove --window "$main" $((8 + 260 + 52)) $((menu + 108 + 28 + 12)) click 1
  chooser=$(wait_window "$dialog") || fail "no file dialog ($lang)"
  grab "$chooser" "browse-$lang"
  keys "$chooser" ctrl+a
  xdotool type --delay 50 'E:\BACKUP\BACKUP01.PAR'
  keys "$chooser" Return
  wait_gone "$dialog" || fail "file dialog did not close ($lang)"

  keys "$main" alt+F4
  wait "$program" || fail "the program ended with status $? ($lang)"

  settings=$(wine reg query "$key" | tr -d '\r')
  expect() {
    grep -qE "^ +$1 +$2 +$3\$" <<<"$settings" || { echo "$settings"; fail "$1 is not $2 $3 ($lang)"; }
  }
  expect PosX REG_DWORD 0x15d
  expect PosY REG_DWORD 0x78
  expect CardDrive REG_DWORD 0x0
  expect Language REG_DWORD "0x$n"
  expect OpenDir REG_SZ 'E:\\BACKUP'
  echo "settings in $key: PosX, PosY, CardDrive, Language as REG_DWORD, OpenDir as REG_SZ"
done
rm -f "$before.log"
echo "Windows desktop program: 3 languages passed"
