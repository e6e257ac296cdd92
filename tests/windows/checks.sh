#!/usr/bin/env bash
# The Windows programs as a whole, under Wine (label "wine"), one check a function:
#   checks.sh GUI_EXE CLI_EXE GUI_TESTS_EXE FUNCTION
# The Windows stage (scripts/test.d/40-windows-wine.sh) sets up the Wine
# prefix (WINEPREFIX) with a drive E: that Wine reports as removable, whose
# folder is MORVANE_TEST_CARD_FOLDER; without them the checks that need them
# are skipped. MORVANE_GRAB_DIR, when set, receives pictures of the windows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gui=$1 cli=$2 gui_tests=$3 check=$4
export WINEDEBUG=-all

needs_prefix() {
  [ -n "${WINEPREFIX:-}" ] && [ -n "${MORVANE_TEST_CARD_DRIVE:-}" ] && [ -n "${MORVANE_TEST_CARD_FOLDER:-}" ] ||
    { echo "needs the Wine prefix with drive E: of the Windows stage"; exit 77; }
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
  needs_prefix
  timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$here/wine-desktop-check.sh" "$gui" "$cli" "$MORVANE_TEST_CARD_FOLDER" "${MORVANE_GRAB_DIR:-}"
}

# One GUI test function with the Windows platform on Xvfb, in the dialog face
# and style Windows draws with (the offscreen tests have neither).
windows_platform_function() {
  local log
  log=$(mktemp)
  if ! WINEQT_FORCE_STDERR_LOGGING=1 timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" \
    wine "$gui_tests" "$1" -platform windows >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  grep -a '^Totals' "$log" | tr -d '\r'
  rm -f "$log"
}

# The detail list: every module's serial number in one column, no line wrapped.
detail_list_in_dialog_face() {
  needs_prefix
  windows_platform_function detailListLinesUpTheSerials
}

# Pictures of every window in every language, to look at.
window_pictures() {
  needs_prefix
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
