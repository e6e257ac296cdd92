#!/usr/bin/env bash
# Windows: Qt cross-built for MinGW-w64 (once; scripts/build-qt-mingw.sh keeps
# it in a cache), then morvane.exe (the desktop program, one static file) and
# morvane-cli.exe. The core and GUI tests run under Wine with a drive E: that
# Wine reports as removable, and the desktop program is started on an X
# server (Xvfb) in each language (scripts/wine-desktop-check.sh).
# MORVANE_GRAB_DIR, when set, receives pictures of the windows.
set -euo pipefail
build=build-windows

started=$(date +%s)
qt=$(scripts/build-qt-mingw.sh)
echo "Qt for Windows: $qt ($(($(date +%s) - started)) s)"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_QT_MINGW_PREFIX="$qt" -DMORVANE_BUILD_BENCH=OFF
cmake --build "$build" -j2
gui=$build/src/app/morvane.exe
cli=$build/src/cli/morvane-cli.exe

# One file each: nothing but the system's own DLLs may be imported.
for exe in "$gui" "$cli"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  foreign=$(grep -vxE 'kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|imm32|winmm|ws2_32|uxtheme|dwmapi|version|shlwapi|uuid|netapi32|userenv|winspool|setupapi|d3d9|dxgi|d3d11|dwrite|d2d1|msvcrt|authz|mpr|wtsapi32|rpcrt4|bcrypt|ntdll|crypt32|secur32|api-ms-win-[a-z0-9-]+' \
    <<<"$(sed 's/\.dll$//' <<<"$imports")" || true)
  [ -z "$foreign" ] || { echo "$exe needs DLLs beside it: $foreign"; exit 1; }
  echo "$(basename "$exe"): $(stat -c %s "$exe") bytes, imports only system DLLs"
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

# One test process at a time: they share the one Wine server and drive E:.
ctest --test-dir "$build" --output-on-failure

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
