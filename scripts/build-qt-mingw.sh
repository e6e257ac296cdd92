#!/usr/bin/env bash
# Cross-builds a static, release Qt (qtbase only: Core, Gui, Widgets, the
# windows and offscreen platforms, the windowsvista style) for 64-bit Windows
# from Debian's own qt6-base source, with the MinGW-w64 POSIX toolchain and the
# installed Debian Qt of the same version as host tools.
#
# The result lives in a cache outside the work tree, named after the Qt version
# and a hash of everything that shapes the build (Debian source version,
# configure options, toolchain file, this script's version), and is reused when
# it is complete. Progress goes to stderr; stdout carries only the prefix path,
# so that callers can write   prefix=$(scripts/build-qt-mingw.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
exec 3>&1 1>&2

qt_version=6.4.2
# Raise when the way of building changes in a way the hashed inputs do not show.
script_version=1
toolchain=$root/cmake/mingw-w64-x86_64-qt.cmake

configure_options=(
  -release -static -static-runtime -qt-host-path /usr
  -nomake tests -nomake examples
  -no-opengl -no-dbus -no-feature-vulkan
  -no-feature-sql -no-feature-network -no-feature-printsupport
  # Debian's source drops the bundled wintab headers, and MinGW has none.
  -no-feature-tabletevent
  # Not -no-feature-direct2d: without direct2d, 6.4 still enables directwrite3
  # but leaves out its font database, and programs fail to link.
  -no-feature-direct2d1_1
  -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
  -no-zstd -no-icu -no-glib -no-fontconfig
)
cmake_options=(-G Ninja -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

"$here/install-deps.sh" windows-qt

# The host tools must be the very Qt we build; the source is taken at the
# installed version so that both always match.
debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
debian_version=${debian_version%+b[0-9]*} # a binary-only rebuild has the same source
case "$debian_version" in
  "$qt_version"+*) ;;
  *) echo "build-qt-mingw: the installed qt6-base-dev is $debian_version, this script builds $qt_version" >&2; exit 1 ;;
esac

hash=$({
  echo "qt $qt_version source $debian_version script $script_version"
  printf '%s\n' "${configure_options[@]}" -- "${cmake_options[@]}"
  cat "$toolchain"
} | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/morvane
prefix=$cache/qt-$qt_version-mingw-static-$hash
stamp=$prefix/.complete
mkdir -p "$cache"

# One build per prefix at a time; a second caller waits and then reuses it.
exec 4>"$prefix.lock"
flock 4

if [ -f "$stamp" ]; then
  echo "build-qt-mingw: reusing $prefix"
  echo "$prefix" >&3
  exit 0
fi

# Source packages need a deb-src entry; add one mirroring the machine's own
# Debian entries (deb822 or one-line format) when there is none.
has_deb_src() {
  grep -qsE '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources ||
    grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}
if ! has_deb_src; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/morvane-debian-src.sources >/dev/null
  elif grep -qsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/morvane-debian-src.list >/dev/null
  else
    echo "build-qt-mingw: no Debian package source found to add a deb-src entry for" >&2
    exit 1
  fi
  echo "build-qt-mingw: added a deb-src entry, updating the package lists"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

started=$(date +%s)
# A build that was interrupted after its configure step goes on where it
# stopped (the build takes long, and a session or a CI run may end in its
# middle); anything else left behind is thrown away.
scratch=$(find "$cache" -mindepth 1 -maxdepth 1 -type d -name "build-$hash.*" | head -n1)
if [ -n "$scratch" ] && [ -f "$scratch/configured" ] && [ -f "$prefix/mingw-w64-x86_64-qt.cmake" ]; then
  echo "build-qt-mingw: going on with the interrupted build in $scratch"
  cd "$scratch/build"
else
  rm -rf "$prefix" "$cache/build-$hash".*
  scratch=$(mktemp -d "$cache/build-$hash.XXXXXX")
  echo "build-qt-mingw: building Qt $qt_version ($debian_version) for Windows in $scratch"
  echo "build-qt-mingw: installing into $prefix"

  (cd "$scratch" && apt-get source -qq "qt6-base=$debian_version")
  src=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')
  [ -x "$src/configure" ] || { echo "build-qt-mingw: no unpacked source in $scratch" >&2; exit 1; }

  # Every program built against the prefix loads the toolchain from the path
  # recorded at configure time: keep the copy inside the prefix.
  mkdir -p "$prefix"
  cp "$toolchain" "$prefix/mingw-w64-x86_64-qt.cmake"

  mkdir "$scratch/build"
  cd "$scratch/build"
  "$src/configure" -prefix "$prefix" "${configure_options[@]}" -- "${cmake_options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64-qt.cmake"
  touch "$scratch/configured"
fi
cmake --build . --parallel "$(nproc)"
cmake --install .
cd "$cache"

elapsed=$(($(date +%s) - started))
printf 'Qt %s (%s) for Windows, static; this run took %d s\n' "$qt_version" "$debian_version" "$elapsed" >"$stamp"
rm -rf "$scratch"
echo "build-qt-mingw: done in $((elapsed / 60)) min $((elapsed % 60)) s"
echo "$prefix" >&3
