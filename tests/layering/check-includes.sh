#!/usr/bin/env bash
# The plain libraries stay plain: core/, xls/, spreadsheet/ and macro/ include
# no Qt header and nothing from gui/, platform/ or app/, so their tests need no
# display and a Windows build needs no Qt.
#   check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]*|qt[a-z]*/[^">]*|gui/[^">]*|platform/[^">]*|app/[^">]*)[">]' \
    core xls spreadsheet macro || true)
if [ -n "$bad" ]; then
    echo "A plain library includes a window, platform or Qt header:"
    echo "$bad"
    exit 1
fi
echo "core, xls, spreadsheet and macro include no Qt, gui, platform or app header"
