#!/usr/bin/env bash
# Renders the program's icon into the PNG sizes of the hicolor theme, the
# Windows .ico and the installer's pictures. The results are committed; run
# this again after changing an SVG here. Needs librsvg2-bin, icoutils and
# imagemagick.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  source=morvane.svg
  [ "$size" -eq 16 ] && source=morvane-16.svg  # drawn on whole pixels for that size
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$source" -o "hicolor/${size}x${size}/apps/com.zendrix.Morvane.png"
done

# Windows: the small sizes as bitmaps, 256 as PNG (as Windows Vista and later read it).
png() { echo "hicolor/$1x$1/apps/com.zendrix.Morvane.png"; }
icotool -c -o morvane.ico "$(png 16)" "$(png 32)" "$(png 48)" "$(png 64)" --raw="$(png 256)"

# The installer's pictures: 24-bit BMP without transparency, as NSIS takes them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for picture in installer-welcome installer-header; do
  rsvg-convert "$picture.svg" -o "$work/$picture.png"
  convert "$work/$picture.png" -background white -flatten -type TrueColor "BMP3:$picture.bmp"
done
