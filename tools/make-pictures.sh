#!/usr/bin/env bash
# Draws the window's pictures and the application icon with ImageMagick.
# The results are committed; run this only to change them.
set -euo pipefail
OUT=$(cd "$(dirname "$0")/../resources/pictures" && pwd)
CONVERT=/usr/bin/convert
FONT=DejaVu-Sans-Bold
FONT_PLAIN=DejaVu-Sans

# Logo, 82 x 50: a quill over the word mark.
$CONVERT -size 82x50 xc:white \
    -fill '#2b5d8a' -draw "roundrectangle 1,1 80,48 8,8" \
    -fill '#f4f1e8' -draw "path 'M 14,40 C 22,20 40,8 62,6 C 50,16 36,28 18,42 Z'" \
    -stroke '#f4f1e8' -strokewidth 2 -draw "line 14,40 8,46" -stroke none \
    -fill white -font $FONT -pointsize 13 -annotate +40+42 'Q' \
    -strip "$OUT/logo.png"

# The invitation dialog's search box, 312 x 100, with an arrow pointing at it.
$CONVERT -size 312x100 xc:'#2e3440' \
    -fill '#3b4252' -draw "rectangle 0,0 311,18" \
    -fill '#d8dee9' -font $FONT_PLAIN -pointsize 10 -annotate +8+13 'Choose Resident' \
    -fill '#eceff4' -font $FONT_PLAIN -pointsize 10 -annotate +10+38 'Search:' \
    -fill white -stroke '#88c0d0' -strokewidth 2 -draw "rectangle 60,26 220,44" -stroke none \
    -fill '#4c566a' -draw "rectangle 230,26 300,44" \
    -fill '#eceff4' -annotate +246+39 'Go' \
    -fill '#434c5e' -draw "rectangle 10,54 300,92" \
    -fill '#d8dee9' -annotate +16+68 'Results appear here' \
    -fill '#bf616a' -draw "polygon 120,62 140,50 160,62 148,62 148,76 132,76 132,62" \
    -fill '#eceff4' -font $FONT -pointsize 10 -annotate +168+74 'Click in the search box' \
    -quality 90 -strip "$OUT/invitation.jpg"

# Application icon, 64 x 64, from the drawing the packaged icons are made of
# at every size (packaging/make-icon.sh).
$CONVERT -size 64x64 xc:none -draw "$(cat "$OUT/../icon/quillane.mvg")" \
    -strip "$OUT/quillane.png"
$CONVERT "$OUT/quillane.png" -define icon:auto-resize=64,48,32,16 "$OUT/quillane.ico"
