#!/bin/sh
# Draws the application icon at SIZE x SIZE pixels from its 64-unit drawing
# (resources/icon/quillane.mvg), so every size is sharp rather than scaled.
#   make-icon.sh CONVERT DRAWING SIZE OUT.png
set -eu
CONVERT=$1 DRAWING=$2 SIZE=$3 OUT=$4
SCALE=$(awk "BEGIN { print $SIZE / 64 }")
# The drawing is passed inline: ImageMagick's policy may refuse "@file".
"$CONVERT" -size "${SIZE}x${SIZE}" xc:none -draw "scale $SCALE,$SCALE $(cat "$DRAWING")" \
    -depth 8 -strip "PNG32:$OUT"
