#!/usr/bin/env bash
# The Windows programs as a whole, under Wine (label "wine"), one check a function:
#   checks.sh GUI_EXE CLI_EXE GUI_TESTS_EXE FUNCTION
# The Windows stage (scripts/test.d/40-windows-wine.sh) sets up the Wine
# prefix (WINEPREFIX) with a drive E: that Wine reports as removable, whose
# folder is MORVANE_TEST_CARD_FOLDER, and an untouched copy of it
# (MORVANE_TEST_WINE_TEMPLATE) for the checks that take a prefix of their own;
# without them the checks that need them are skipped. MORVANE_GRAB_DIR, when
# set, receives pictures of the windows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gui=$1 cli=$2 gui_tests=$3 check=$4
export WINEDEBUG=-all

needs_prefix() {
  [ -n "${WINEPREFIX:-}" ] && [ -n "${MORVANE_TEST_CARD_DRIVE:-}" ] && [ -n "${MORVANE_TEST_CARD_FOLDER:-}" ] ||
    { echo "needs the Wine prefix with drive E: of the Windows stage"; exit 77; }
}

# A prefix of the check's own, with its own drive E: and registry, copied from
# the stage's untouched one, so that the check runs beside the test programs
# and the other checks. Its own Wine server too: a server stays with the
# display of the session that started it (one begun without a display shows
# no window on an X server started later), and the desktop program's check
# ends its server between steps. Removed when the check ends.
own_prefix() {
  needs_prefix
  local template=${MORVANE_TEST_WINE_TEMPLATE:-}
  [ -n "$template" ] && [ -d "$template" ] || { echo "needs the Wine prefix template of the Windows stage"; exit 77; }
  own=$(mktemp -d "${template%/*}/check.XXXXXX")
  trap 'WINEPREFIX="$own/prefix" wineserver -k >/dev/null 2>&1 || true; rm -rf "$own"' EXIT
  # The DLL folders, most of the prefix's 700 MB, are only read: linked, not
  # copied. Every other file, which Wine may write in place (the registry,
  # the .ini files), is a copy of its own.
  cp -al "$template" "$own/prefix"
  (cd "$template" && find . -type f ! -path './drive_c/windows/system32/*' ! -path './drive_c/windows/winsxs/*' \
    -exec cp -a --remove-destination --parents -t "$own/prefix" {} +)
  mkdir "$own/card"
  ln -sfn "$own/card" "$own/prefix/dosdevices/e:"
  export WINEPREFIX=$own/prefix MORVANE_TEST_CARD_FOLDER=$own/card
}

# One file each, nothing to install beside it: no MinGW runtime, no Qt DLL.
system_dlls_only() {
  local exe foreign
  for exe in "$gui" "$cli"; do
    foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
      grep -iE '^(lib|qt|zlib|png|freetype|harfbuzz|pcre)' || true)
    [ -z "$foreign" ] || { echo "$exe needs DLLs beside it:" $foreign; exit 1; }
    echo "${exe##*/}: $(stat -c %s "$exe") bytes, imports only system DLLs"
  done
}

# What the GUI tests left in the user's settings, read back with the types the
# registry holds: integers as REG_DWORD, the folder as REG_SZ.
settings_in_registry() {
  needs_prefix
  [ -n "${MORVANE_TEST_USER_SETTINGS:-}" ] || { echo "the GUI tests did not write the user's settings"; exit 77; }
  local key='HKCU\Software\Zendrix\Morvane' settings expected name type value
  settings=$(wine reg query "$key" | tr -d '\r')
  for expected in 'PosX REG_DWORD 0x28' 'PosY REG_DWORD 0x32' 'CardDrive REG_DWORD 0x1' 'Language REG_DWORD 0x2' \
    'OpenDir REG_SZ E:\\BACKUP'; do
    read -r name type value <<<"$expected"
    grep -qE "^ +$name +$type +$value\$" <<<"$settings" || { echo "$settings"; echo "$name is not $type $value"; exit 1; }
  done
  echo "settings in $key: PosX, PosY, CardDrive, Language as REG_DWORD, OpenDir as REG_SZ"
}

# The drive list names the removable E: and not the fixed C:.
drives_lists_the_card() {
  needs_prefix
  local drives
  drives=$(wine "$cli" drives | tr -d '\r')
  if ! grep -qx 'E:' <<<"$drives" || grep -qx 'C:' <<<"$drives"; then
    echo "morvane-cli drives should list E: and not C:, it listed:"
    echo "$drives"
    exit 1
  fi
  echo "morvane-cli drives under Wine: $(echo $drives)"
}

# The desktop program on a real display, with the Windows platform, in each language.
desktop_program() {
  own_prefix
  timeout 900 "$here/on-display.sh" 1024x768 \
    "$here/wine-desktop-check.sh" "$gui" "$cli" "$MORVANE_TEST_CARD_FOLDER" "${MORVANE_GRAB_DIR:-}"
}

# One GUI test function with the Windows platform on Xvfb, in the dialog face
# and style Windows draws with (the offscreen tests have neither). There is no
# window manager on that X server, and Wine would wait 2 s for one on every
# window hidden (a hundred times in the pictures' run): the test program's
# windows are unmanaged, the X window holds the frame Wine draws. (The desktop
# program's check keeps its windows managed: it clicks into client areas.)
# The setting goes in with the display, where the session begins.
windows_platform_function() {
  own_prefix
  local log unmanaged
  log=$(mktemp)
  unmanaged="HKCU\\Software\\Wine\\AppDefaults\\${gui_tests##*/}\\X11 Driver"
  if ! WINEQT_FORCE_STDERR_LOGGING=1 timeout 900 "$here/on-display.sh" 1024x768 \
    bash -c 'wine reg add "$1" /v Managed /t REG_SZ /d N /f >/dev/null && wine "$2" "$3" -platform windows' \
    windows_platform_function "$unmanaged" "$gui_tests" "$1" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  grep -a '^Totals' "$log" | tr -d '\r'
  rm -f "$log"
}

# The detail list: every module's serial number in one column, no line wrapped.
detail_list_in_dialog_face() {
  windows_platform_function detailListLinesUpTheSerials
}

# Pictures of every window in every language, to look at.
window_pictures() {
  [ -n "${MORVANE_GRAB_DIR:-}" ] || { echo "MORVANE_GRAB_DIR names no folder for the pictures"; exit 77; }
  windows_platform_function grabWindows
}

# The same at scale 2 on the 1024 x 768 display (Wine hands WINEQT_ variables
# on without their prefix).
window_pictures_at_scale_2() {
  export WINEQT_SCALE_FACTOR=2
  window_pictures
}

"$check"
