#!/usr/bin/env bash
# Windows: Qt cross-built for MinGW-w64 (once; scripts/build-qt-mingw.sh keeps
# it in a cache), then morvane.exe (the desktop program, one static file) and
# morvane-cli.exe. Then every test of the Windows build under Wine
# (`ctest --preset windows-gui`): each test program once with all its cases
# (XML reports in build-windows-gui/tests/results), and the checks labelled
# "wine" (tests/windows): what the programs import, the drive list, the
# settings in the registry, the desktop program on an X server in each
# language. This script only sets up the Wine prefix they share, with a
# drive E: that Wine reports as removable.
# MORVANE_GRAB_DIR, when set, receives pictures of the windows.
set -euo pipefail

# Qt for Windows: built once into a cache, reused while its recipe is unchanged.
started=$(date +%s)
MORVANE_QT_MINGW_PREFIX=$(scripts/build-qt-mingw.sh)
export MORVANE_QT_MINGW_PREFIX
echo "Qt for Windows in $MORVANE_QT_MINGW_PREFIX ($(($(date +%s) - started)) s)"

cmake --preset windows-gui
cmake --build --preset windows-gui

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
export MORVANE_TEST_CARD_DRIVE=E: MORVANE_TEST_CARD_FOLDER=$card
# The prefix is thrown away: the GUI tests may write the user's own settings.
export MORVANE_TEST_USER_SETTINGS=1

ctest --preset windows-gui
