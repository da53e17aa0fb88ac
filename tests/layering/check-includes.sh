#!/usr/bin/env bash
# The plain libraries stay plain: core/, xls/, spreadsheet/ and macro/ include
# no Qt header and nothing from the layers above them (frontend/, gui/,
# win32/, platform/, app/), so their tests need no display and a Windows build
# needs no Qt. frontend/, the windows' logic under both front ends, may see
# the platform services' interface (platform/platform.h) but no backend, no
# Qt and no windows.h. Inside xls/, only the reader's facade (xlsread.cpp)
# includes its public header: the inner layers (records, index, compound
# file, files, code pages) stand below it and never call back up.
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
facade=$(grep -rnE "$include"'(xls/)?xlsread\.h[">]' xls | grep -v '^xls/xlsread\.cpp:' || true)
if [ -n "$facade" ]; then
    echo "An inner part of the workbook reader includes its facade, xls/xlsread.h:"
    echo "$facade"
    exit 1
fi
echo "core, xls, spreadsheet, macro and frontend include no Qt, gui, backend or app header;"
echo "inside xls/ only xlsread.cpp includes xlsread.h"
