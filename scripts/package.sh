#!/usr/bin/env bash
# Makes the release packages in out/packages: the Debian package
# (morvane_VERSION_amd64.deb) from a release build, and from the Windows cross
# build a ZIP and an NSIS installer (morvane-VERSION-win64.zip and .exe).
#
#   scripts/package.sh                    release builds in build-package*/ (presets package, package-windows)
#   scripts/package.sh --from-test-builds the builds the test stages made in build/ and build-windows-gui/
#                                         (presets default, windows-gui): nothing is compiled twice
#
# MORVANE_WINDOWS_PRESET names another configure preset for the Windows side
# (its package preset must have the same name).
set -euo pipefail
cd "$(dirname "$0")/.."

linux=package
windows=${MORVANE_WINDOWS_PRESET:-package-windows}
case "${1:-}" in
  "") ;;
  --from-test-builds) linux=default windows=${MORVANE_WINDOWS_PRESET:-windows-gui} ;;
  *) echo "usage: scripts/package.sh [--from-test-builds]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
out=out/packages
mkdir -p "$out"

# Configures with a preset and prints the build folder it wrote.
configure() {
  cmake --preset "$@" | sed -n 's/^-- Build files have been written to: //p'
}

echo "=== Debian package (preset $linux)"
configure "$linux" >/dev/null
cmake --build --preset "$linux"
cpack --preset "$linux"

echo "=== Windows ZIP and installer (preset $windows)"
# The desktop program for Windows needs Qt built for MinGW-w64 (built once
# and kept in a cache by scripts/build-qt-mingw.sh).
windows_build=$(configure "$windows" -DMORVANE_QT_MINGW_PREFIX="$(scripts/build-qt-mingw.sh)")
cmake --build --preset "$windows"
[ -f "$windows_build/src/gui/morvane.exe" ] || { echo "the $windows build made no morvane.exe" >&2; exit 1; }
cpack --preset "$windows"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_build/CMakeCache.txt")
echo
echo "Packages of Morvane $version in $out:"
for package in "$out/morvane_${version}_"*.deb "$out/morvane-$version-win64.zip" "$out/morvane-$version-win64.exe"; do
  [ -f "$package" ] || { echo "missing: $package" >&2; exit 1; }
  printf '  %-40s %8s KB\n' "${package##*/}" "$(( ($(stat -c %s "$package") + 1023) / 1024 ))"
done
