#!/usr/bin/env bash
# Windows: Qt cross-built for MinGW-w64 (once; scripts/build-qt-mingw.sh keeps
# it in a cache), then morvane.exe (the desktop program, one static file) and
# morvane-cli.exe. The core and GUI tests run under Wine, each test program
# once with all its cases (XML reports in build-windows-gui/tests/results),
# with a drive E: that Wine reports as removable; and the desktop program is
# started on an X server (Xvfb) in each language (scripts/wine-desktop-check.sh).
# MORVANE_GRAB_DIR, when set, receives pictures of the windows.
set -euo pipefail
build=build-windows-gui

# Qt for Windows: built once into a cache, reused while its recipe is unchanged.
started=$(date +%s)
MORVANE_QT_MINGW_PREFIX=$(scripts/build-qt-mingw.sh)
export MORVANE_QT_MINGW_PREFIX
echo "Qt for Windows in $MORVANE_QT_MINGW_PREFIX ($(($(date +%s) - started)) s)"

cmake --preset windows-gui
cmake --build --preset windows-gui
gui=$build/src/gui/morvane.exe
cli=$build/src/cli/morvane-cli.exe

# One file each, nothing to install beside it: no MinGW runtime, no Qt DLL.
for exe in "$gui" "$cli"; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -iE '^(lib|qt|zlib|png|freetype|harfbuzz|pcre)' || true)
  [ -z "$foreign" ] || { echo "$exe needs DLLs beside it:" $foreign; exit 1; }
  echo "${exe##*/}: $(stat -c %s "$exe") bytes, imports only system DLLs"
done

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/morvane-wine.XXXXXX)
export WINEPREFIX
card=$(mktemp -d /tmp/morvane-card.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$card"
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1
ln -sfn "$card" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /t REG_SZ /d floppy /f >/dev/null 2>&1
wineserver -w
export MORVANE_TEST_CARD_DRIVE=E:
# The prefix is thrown away: the GUI tests may write the user's own settings.
export MORVANE_TEST_USER_SETTINGS=1

ctest --preset windows-gui

# What the GUI test left in the user's settings, read back with the types the
# registry holds: integers as REG_DWORD, the folder as REG_SZ.
key='HKCU\Software\Zendrix\Morvane'
settings=$(wine reg query "$key" | tr -d '\r')
for expected in 'PosX REG_DWORD 0x28' 'PosY REG_DWORD 0x32' 'CardDrive REG_DWORD 0x1' 'Language REG_DWORD 0x2' \
  'OpenDir REG_SZ E:\\BACKUP'; do
  read -r name type value <<<"$expected"
  grep -qE "^ +$name +$type +$value\$" <<<"$settings" || { echo "$settings"; echo "$name is not $type $value"; exit 1; }
done
echo "settings in $key: PosX, PosY, CardDrive, Language as REG_DWORD, OpenDir as REG_SZ"

drives=$(wine "$cli" drives | tr -d '\r')
if ! grep -qx 'E:' <<<"$drives" || grep -qx 'C:' <<<"$drives"; then
  echo "morvane-cli drives should list E: and not C:, it listed:"
  echo "$drives"
  exit 1
fi
echo "morvane-cli drives under Wine: $(echo $drives)"

# The desktop program on a real display, with the Windows platform.
timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" \
  scripts/wine-desktop-check.sh "$gui" "$cli" "$card" "${MORVANE_GRAB_DIR:-}"

# One GUI test function with the Windows platform on Xvfb, in the dialog face
# and style Windows draws with (the offscreen tests have neither); prints its
# totals, or its output and `failure` and fails the stage.
windows_platform_test() {
  local function=$1 failure=$2 log=$WINEPREFIX/$1.log
  if ! WINEQT_FORCE_STDERR_LOGGING=1 timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" \
    wine "$build/tests/gui/morvane_gui_tests.exe" "$function" -platform windows >"$log" 2>&1; then
    cat "$log" >&2
    echo "$failure" >&2
    exit 1
  fi
  grep -a '^Totals' "$log" | tr -d '\r'
  rm -f "$log"
}

# The detail list: every module's serial number in one column, no line wrapped.
totals=$(windows_platform_test detailListLinesUpTheSerials "the detail list does not line up in the Windows dialog face")
echo "detail list in the Windows dialog face: $totals"

# Pictures of every window in every language, to look at.
if [ -n "${MORVANE_GRAB_DIR:-}" ]; then
  totals=$(windows_platform_test grabWindows "the pictures of the windows could not be taken")
  echo "pictures of the windows in $MORVANE_GRAB_DIR: $totals"
fi
