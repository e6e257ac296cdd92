#!/usr/bin/env bash
# Windows: Qt cross-built for MinGW-w64 (once; scripts/build-qt-mingw.sh keeps
# it in a cache), then morvane.exe (the desktop program, one static file) and
# morvane-cli.exe. Then every test of the Windows build under Wine
# (`ctest --preset windows-gui`): each test program once with all its cases
# (XML reports in build-windows-gui/tests/results), and the checks labelled
# "wine" (tests/windows): what the programs import, the drive list, the
# settings in the registry, the desktop program on an X server in each
# language. This script only sets up the Wine prefix the test programs share,
# with a drive E: that Wine reports as removable, and an untouched copy of it
# from which the checks on an X server each take a prefix of their own.
# The tests run side by side (as many as CTEST_PARALLEL_LEVEL says): the one
# that reads back what another left in the registry waits for it (DEPENDS).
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
# Everything of Wine's in one folder: the shared prefix, the template, and the
# checks' own prefixes, gone with it even if a check was killed.
wine_root=$(mktemp -d /tmp/morvane-wine.XXXXXX)
export WINEPREFIX=$wine_root/shared MORVANE_TEST_WINE_TEMPLATE=$wine_root/template
card=$(mktemp -d /tmp/morvane-card.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$wine_root" "$card"
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1
ln -sfn "$card" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /t REG_SZ /d floppy /f >/dev/null 2>&1
wineserver -w
# Copied while no Wine server runs in it: a copy of a prefix in use could
# catch the registry half saved.
cp -a "$WINEPREFIX" "$MORVANE_TEST_WINE_TEMPLATE"
# The shared prefix's session begun here and kept for the whole stage: the
# first program of a session starts Wine's own services, which hold its output
# open until the session ends. Begun by a test, CTest would wait for that test
# until every other test in the prefix was done, its slot lost all along.
# The tests that start at once ask for the drive types: the session's mount
# manager must name E: removable before they start.
tests/windows/begin-session.sh build-windows-gui/src/cli/morvane-cli.exe
export MORVANE_TEST_CARD_DRIVE=E: MORVANE_TEST_CARD_FOLDER=$card
# The prefix is thrown away: the GUI tests may write the user's own settings.
export MORVANE_TEST_USER_SETTINGS=1

ctest --preset windows-gui
