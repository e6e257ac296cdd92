#!/usr/bin/env bash
# The checks of the release packages, one per call: checks.sh NAME. CTest runs
# each as a test of its own (tests/packages/CMakeLists.txt), after
# scripts/package.sh made the packages. The environment names them:
#   MORVANE_SOURCE_DIR  the checkout
#   MORVANE_VERSION     the version the packages must carry
#   MORVANE_PACKAGES    the folder that holds them
#   MORVANE_PACKAGE_WORK  a folder of this run's own (card, logs, Wine prefix)
# They install and remove packages on this machine: only when asked for
# (MORVANE_PACKAGE_TESTS=1, which the test preset "packages" sets); a plain
# `ctest` counts them as skipped.
set -euo pipefail
if [ "${MORVANE_PACKAGE_TESTS:-}" != 1 ]; then
  echo "skipped: run with ctest --preset packages (they install the package)"
  exit 77
fi
version=$MORVANE_VERSION
packages=$MORVANE_PACKAGES
work=$MORVANE_PACKAGE_WORK
deb=$packages/morvane_${version}_$(dpkg --print-architecture).deb
zip=$packages/morvane-$version-win64.zip
installer=$packages/morvane-$version-win64.exe
# The runs here keep their history in the work folder, never in the user's.
export MORVANE_HISTORY_DIR=$work/history
# The Windows packages hold the desktop program: the Windows stage built it.
windows_files=(morvane-cli.exe user-guide.html morvane.exe)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
cd "$MORVANE_SOURCE_DIR"

same() { [ "$1" = "$2" ] || { printf 'expected: %s\n     got: %s\n' "$2" "$1"; return 1; }; }
installed() { dpkg-query -W -f='${Status}' morvane 2>/dev/null | grep -q "ok installed"; }

# --- The work folder, fresh for each run of the checks
work_folder() {
  rm -rf "$work"
  mkdir -p "$work"
}

# The committed PNG icons are the renderings of the SVGs (packaging/icons/render.sh).
renders() {
  local size source stale=""
  for size in 16 32 48 64 128 256; do
    source=packaging/icons/morvane.svg
    [ "$size" -eq 16 ] && source=packaging/icons/morvane-16.svg
    rsvg-convert -w "$size" -h "$size" "$source" -o "$work/icon-$size.png"
    cmp -s "$work/icon-$size.png" "packaging/icons/hicolor/${size}x${size}/apps/com.zendrix.Morvane.png" || stale+=" $size"
  done
  [ -z "$stale" ] || { echo "run packaging/icons/render.sh: the PNG of size$stale differs from its SVG"; return 1; }
  # The .ico (Explorer, the Start menu) is made of those same PNGs, as is the
  # window icon the desktop program builds in.
  local frame
  for frame in 0 1 2 3 4; do
    size=$(identify -format '%w' "packaging/icons/morvane.ico[$frame]")
    compare -metric AE "packaging/icons/morvane.ico[$frame]" \
      "packaging/icons/hicolor/${size}x${size}/apps/com.zendrix.Morvane.png" null: 2>/dev/null || stale+=" $size"
  done
  [ -z "$stale" ] || { echo "run packaging/icons/render.sh: the .ico at size$stale is not the PNG"; return 1; }
}

# --- The Debian package as a file
deb_fields() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  same "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" "morvane $version" &&
    grep -q "libc6" <<<"$depends" && grep -q "libstdc++6" <<<"$depends"
}

# Qt loads its X11 platform plugin at run time: the package that has it must be a dependency too.
qt_declared() {
  local depends plugin owner
  depends=$(dpkg-deb -f "$deb" Depends)
  plugin=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins/platforms/libqxcb.so
  owner=$(dpkg -S "$plugin" | cut -d: -f1)
  grep -q "libqt6widgets6" <<<"$depends" && grep -qw "$owner" <<<"$depends" ||
    { echo "Depends: $depends; the X11 platform plugin is in $owner"; return 1; }
}

# --- Installed with apt, as on a user's machine; removed again afterwards,
# unless it was installed before.
deb_install() {
  if installed; then touch "$work/installed-before"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "apt-get install $deb failed"; return 1; }
  echo "installed $deb with apt"
}
deb_remove() {
  [ ! -e "$work/installed-before" ] || return 0
  ! installed || $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq morvane >/dev/null
  ! installed || { echo "morvane is still installed"; return 1; }
}

cli_version() { same "$(command -v morvane-cli)" /usr/bin/morvane-cli && same "$(morvane-cli --version)" "morvane-cli $version"; }

# The demo card: one file is broken on purpose, so the card run ends with status 1.
demo() {
  local card=$work/card
  rm -rf "$card"
  /usr/bin/morvane-cli sample-card "$card" >"$work/sample.out"
  [ "$(wc -l <"$work/sample.out")" -eq 6 ] || { cat "$work/sample.out"; return 1; }
  local status=0
  /usr/bin/morvane-cli card --lang en "$card" >"$work/card.out" || status=$?
  [ "$status" -eq 1 ] || { echo "card run exited with $status, expected 1"; return 1; }
  same "$(tail -n 6 "$work/card.out" | tr '\t\n' ' |')" \
    "6 Total files|1 Backup file|5 Parameter sets|1 Files are latest version|4 Files converted|1 File could not be converted|"
}

desktop=/usr/share/applications/com.zendrix.Morvane.desktop
metainfo=/usr/share/metainfo/com.zendrix.Morvane.metainfo.xml
desktop_program() {
  mkdir -p "$work/home"
  same "$(HOME=$work/home XDG_CONFIG_HOME=$work/home QT_QPA_PLATFORM=offscreen MORVANE_EXIT_AFTER_SHOW=1 \
    timeout 30 /usr/bin/morvane 2>/dev/null)" "Morvane - Konvertierungstool"
}
desktop_entry() { desktop-file-validate "$desktop" && grep -qx "Exec=morvane %f" "$desktop" && grep -qx "Icon=com.zendrix.Morvane" "$desktop"; }
mime_types() {
  grep -qx "MimeType=application/x-ardune-backup;application/x-ardune-parameter-set;" "$desktop" &&
    grep -q '<mime-type type="application/x-ardune-backup">' /usr/share/mime/packages/com.zendrix.Morvane.xml &&
    grep -q '<glob pattern="\*.par"/>' /usr/share/mime/packages/com.zendrix.Morvane.xml &&
    grep -q '<glob pattern="\*.set"/>' /usr/share/mime/packages/com.zendrix.Morvane.xml
}
icons() {
  for size in 16 32 48 64 128 256; do
    local png=/usr/share/icons/hicolor/${size}x${size}/apps/com.zendrix.Morvane.png
    file "$png" | grep -q "PNG image data, $size x $size," || { file "$png"; return 1; }
  done
  grep -q '<svg' /usr/share/icons/hicolor/scalable/apps/com.zendrix.Morvane.svg
}
appstream() {
  appstreamcli validate --no-net "$metainfo" && grep -q "<release version=\"$version\"" "$metainfo" &&
    grep -q '<launchable type="desktop-id">com.zendrix.Morvane.desktop</launchable>' "$metainfo"
}
gui_manual() {
  same "$(man -w morvane)" /usr/share/man/man1/morvane.1.gz &&
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/morvane.1.gz 2>&1 >/dev/null | { ! grep .; }
}

# The user guide, not the README, beside the copyright and the changelog.
user_guide() {
  local doc=/usr/share/doc/morvane
  for file in user-guide.md.gz copyright changelog.gz; do [ -f "$doc/$file" ] || { echo "no $doc/$file"; ls "$doc"; return 1; }; done
  [ ! -e "$doc/README.md" ] || { echo "the README is for those who build Morvane, not in $doc"; return 1; }
  # docs/user-guide.md, then the reference of morvane-cli (docs/morvane-cli.1.md).
  cmp -s <(zcat "$doc/user-guide.md.gz" | head -n "$(wc -l <docs/user-guide.md)") docs/user-guide.md ||
    { echo "$doc/user-guide.md.gz does not start with docs/user-guide.md"; return 1; }
  zcat "$doc/user-guide.md.gz" | grep -qx '## EXIT STATUS' || { echo "the guide lacks the reference of morvane-cli"; return 1; }
  guide_html "$doc/user-guide.html"
}

# The user guide as a page a browser opens: the guide and the reference of morvane-cli.
guide_html() {
  [ -f "$1" ] || { echo "no $1"; return 1; }
  grep -q '<title>Morvane user guide</title>' "$1" && grep -q '<h1[^>]*>Morvane user guide</h1>' "$1" &&
    grep -q '<h2[^>]*>EXIT STATUS</h2>' "$1" || { echo "$1 is not the user guide with its reference"; return 1; }
}

# The man page renders without warnings and names every command and option the program has.
manual() {
  local page
  page=$(man -w morvane-cli)
  same "$page" /usr/share/man/man1/morvane-cli.1.gz || return 1
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; return 1; }
  grep -q '^EXIT STATUS' "$work/man.txt" || { echo "no EXIT STATUS section"; return 1; }
  local commands command option missing=""
  commands=$(morvane-cli --lang en --help | sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p')
  for command in $commands; do
    grep -qw -- "$command" "$work/man.txt" || missing+=" $command"
    for option in $(morvane-cli "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
      grep -q -- "$option" "$work/man.txt" || missing+=" $command$option"
    done
  done
  grep -q -- --version "$work/man.txt" || missing+=" --version"
  [ -z "$missing" ] || { echo "the man page lacks:$missing"; return 1; }
}

# Bash completion offers the commands, and each command's options.
completion() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/morvane-cli
    complete_words() {
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
      _morvane_cli morvane-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
    }
    missing=""
    commands=$(morvane-cli --lang en --help | sed -n "/^Subcommands:/,\$s/^  \([a-z-]*\) .*/\1/p")
    offered=$(complete_words morvane-cli "")
    for command in $commands; do
      grep -qw -- "$command" <<<"$offered" || missing+=" $command"
      offered_options=$(complete_words morvane-cli "$command" --)
      for option in $(morvane-cli "$command" --help | grep -o -- "--[a-z][a-z-]*" | sort -u); do
        grep -qw -- "$option" <<<"$offered_options" || missing+=" $command$option"
      done
    done
    [ "$(complete_words morvane-cli convert --lang "")" = "de en fr " ] || missing+=" --lang-values"
    [ -z "$missing" ] || { echo "not offered:$missing"; exit 1; }'
}

# --- Windows: the ZIP and the installer
zip_contents() {
  unzip -l "$zip" | tee "$work/zip.txt"
  for file in "${windows_files[@]}"; do
    grep -q " morvane-$version-win64/$file\$" "$work/zip.txt" || { echo "no $file"; return 1; }
  done
}
installer_contents() {
  7z l "$installer" >"$work/installer.txt"
  sed -n '/^   Date/,$p' "$work/installer.txt"
  for file in "${windows_files[@]}" Uninstall.exe; do grep -q " $file\$" "$work/installer.txt" || { echo "no $file"; return 1; }; done
}

# The script CPack made the installer from (the newest of the Windows builds).
installer_script() {
  local script language missing=""
  script=$(ls -t build-windows-gui/_CPack_Packages/win64/NSIS/project.nsi \
    build-package-windows/_CPack_Packages/win64/NSIS/project.nsi \
    out/packages/_CPack_Packages/win64/NSIS/project.nsi 2>/dev/null | head -n 1)
  [ -n "$script" ] || { echo "no project.nsi of a Windows build"; return 1; }
  grep -q "OutFile \".*/${installer##*/}\"" "$script" || { echo "$script does not make ${installer##*/}"; return 1; }
  # Its own questions in each of its languages, none left in English alone.
  for language in $(sed -n 's/^ *!insertmacro MUI_LANGUAGE "\(.*\)".*/\1/p' "$script"); do
    for text in MorvaneAlreadyInstalled MorvaneUninstallFailed; do
      grep -q "^ *LangString $text \${LANG_${language^^}}" "$script" || missing+=" $text/$language"
    done
  done
  [ -z "$missing" ] || { echo "no text for:$missing"; return 1; }
  ! grep -n 'MessageBox [^"]*"[A-Za-z@]' "$script" | grep -v '^[0-9]*: *;' || { echo "a question not in the installer's language"; return 1; }
  # The installer runs as administrator: its finish page starts nothing.
  ! grep -q 'MUI_FINISHPAGE_RUN' "$script" || { echo "the finish page starts a program with the installer's rights"; return 1; }
}
# The installer's Properties show its version.
installer_version() {
  strings -el -n 3 "$installer" | grep -A1 -x ProductVersion | tail -n 1 | grep -qx "$version" ||
    { echo "no ProductVersion $version in the installer's version information"; return 1; }
}

# The installer run silently under Wine, then the uninstaller, in a Wine
# prefix of this run's own.
export WINEDEBUG=-all WINEPREFIX=$work/wine
installed_to="$WINEPREFIX/drive_c/Program Files/Morvane"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Morvane"
wine_prefix() {
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
}
wine_prefix_removed() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
install_windows() {
  # Another program's default for .par stays what it was.
  wine reg add 'HKLM\Software\Classes\.par' /ve /d OtherTool.par /f >/dev/null 2>&1
  wine "$installer" /S
  wineserver -w
  for file in "${windows_files[@]}" Uninstall.exe; do [ -f "$installed_to/$file" ] || { echo "not installed: $file"; return 1; }; done
  local links=("Morvane command line.lnk" "Morvane user guide.lnk" Uninstall.lnk Morvane.lnk)
  for link in "${links[@]}"; do [ -f "$menu/$link" ] || { echo "no Start-menu entry $link"; ls "$menu"; return 1; }; done
  grep -qa 'user-guide\.html' "$menu/Morvane user guide.lnk" || { echo "the user guide's entry does not open user-guide.html"; return 1; }
  guide_html "$installed_to/user-guide.html" || return 1
  local entry
  entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane' | tr -d '\r')
  grep -q "DisplayVersion *REG_SZ *$version\$" <<<"$entry" || { echo "no uninstall entry for $version"; return 1; }
  grep -q 'InstallLocation *REG_SZ *C:\\Program Files\\Morvane$' <<<"$entry" || { echo "no InstallLocation: $entry"; return 1; }
  # In KB: at least the size of the programs installed.
  local size least
  size=$(sed -n 's/.*EstimatedSize *REG_DWORD *0x\([0-9a-f]*\)$/\1/p' <<<"$entry")
  least=$(du -sk --apparent-size "$installed_to" | cut -f1)
  [ -n "$size" ] && [ $((16#$size)) -ge $((least * 9 / 10)) ] || { echo "EstimatedSize ${size:-missing}, installed $least KB"; return 1; }
}
installed_windows_cli() {
  same "$(wine "C:\\Program Files\\Morvane\\morvane-cli.exe" --version | tr -d '\r')" "morvane-cli $version"
}
windows_open_with() {
  for type in .par .set; do
    wine reg query "HKLM\\Software\\Classes\\$type\\OpenWithProgids" /v Morvane.DataFile >/dev/null 2>&1 ||
      { echo "Morvane not in Open with for $type"; return 1; }
  done
  wine reg query 'HKLM\Software\Classes\Morvane.DataFile\shell\open\command' | tr -d '\r' | grep -q 'morvane.exe" "%1"' ||
    { echo "no open command"; return 1; }
  wine reg query 'HKLM\Software\Classes\.par' /ve | tr -d '\r' | grep -q 'OtherTool.par' ||
    { echo "the default for .par was taken over"; return 1; }
}
uninstall_windows() {
  wine "C:\\Program Files\\Morvane\\Uninstall.exe" /S
  wineserver -w
  [ ! -e "$installed_to" ] || { echo "left behind:"; find "$installed_to"; return 1; }
  [ ! -e "$menu" ] || { echo "Start-menu folder left behind"; return 1; }
  ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane' >/dev/null 2>&1 ||
    { echo "uninstall entry left behind"; return 1; }
  ! wine reg query 'HKLM\Software\Classes\.par\OpenWithProgids' /v Morvane.DataFile >/dev/null 2>&1 ||
    { echo "Open with entry left behind"; return 1; }
  ! wine reg query 'HKLM\Software\Classes\Morvane.DataFile' >/dev/null 2>&1 || { echo "file type left behind"; return 1; }
  wine reg query 'HKLM\Software\Classes\.par' /ve | tr -d '\r' | grep -q 'OtherTool.par' ||
    { echo "the uninstaller took another program's default for .par"; return 1; }
  # What only Morvane had put there goes: .set had nothing else, nor has the vendor's key.
  local key
  for key in 'Classes\.set' 'Classes\.par\OpenWithProgids' Zendrix; do
    ! wine reg query "HKLM\Software\$key" >/dev/null 2>&1 || { echo "HKLM\Software\$key left behind"; return 1; }
  done
}

[ $# -eq 1 ] && declare -F "$1" >/dev/null || { echo "usage: checks.sh CHECK (a function of this file)" >&2; exit 2; }
# Called as a condition, so that a check goes through to its own verdict.
"$1" || exit $?
