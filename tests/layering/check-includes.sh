#!/usr/bin/env bash
# The plain libraries stay plain: core/, xls/, spreadsheet/ and macro/ include
# no Qt header and nothing from the layers above them (frontend/, gui/,
# win32/, platform/, app/), so their tests need no display and a Windows build
# needs no Qt. frontend/, the windows' logic under both front ends, may see
# the platform services' interface (platform/platform.h) but no backend, no
# Qt and no windows.h.
#   check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
bad=$(grep -rnE "$include"'(Q[A-Za-z]*|qt[a-z]*/[^">]*|frontend/[^">]*|gui/[^">]*|win32/[^">]*|platform/[^">]*|app/[^">]*)[">]' \
    core xls spreadsheet macro || true)
bad+=$(grep -rnE "$include"'(Q[A-Za-z]*|qt[a-z]*/[^">]*|gui/[^">]*|win32/[^">]*|platform/[^">]*|app/[^">]*|windows\.h)[">]' \
    frontend | grep -v '[<"]platform/platform\.h[">]' || true)
if [ -n "$bad" ]; then
    echo "A plain library includes a window, platform or Qt header:"
    echo "$bad"
    exit 1
fi
echo "core, xls, spreadsheet, macro and frontend include no Qt, gui, backend or app header"
