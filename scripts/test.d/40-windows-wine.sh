#!/usr/bin/env bash
# The core, morvane-cli and the core tests built for Windows with MinGW-w64
# and run under Wine, with a drive E: that Wine reports as removable.
set -euo pipefail
build=build-windows
cmake --preset windows
cmake --build --preset windows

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

ctest --preset windows

drives=$(wine "$build/src/cli/morvane-cli.exe" drives | tr -d '\r')
if ! grep -qx 'E:' <<<"$drives" || grep -qx 'C:' <<<"$drives"; then
  echo "morvane-cli drives should list E: and not C:, it listed:"
  echo "$drives"
  exit 1
fi
echo "morvane-cli drives under Wine: $(echo $drives)"
