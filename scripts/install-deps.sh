#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (lists in scripts/packages.d):
# all lists, or only the ones named (install-deps.sh windows-qt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here"/packages.d/*.txt)
if [ $# -gt 0 ]; then
  lists=()
  for name in "$@"; do lists+=("$here/packages.d/$name.txt"); done
fi
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
