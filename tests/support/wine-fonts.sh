#!/usr/bin/env bash
# Gives a Wine prefix the fonts a Wine user has: Debian's fonts-wine (Tahoma,
# Wine's dialog face, and the symbol faces the controls draw with), which
# Debian's Wine 8 does not find in /usr/share/wine/fonts by itself; the
# Windows tests then measure and draw the texts in them.
#   wine-fonts.sh PREFIX
set -euo pipefail
FONTS=/usr/share/wine/fonts
[ -d "$FONTS" ] || { echo "no $FONTS: install fonts-wine" >&2; exit 1; }
mkdir -p "$1/drive_c/windows/Fonts"
cp -n "$FONTS"/*.ttf "$1/drive_c/windows/Fonts/"
