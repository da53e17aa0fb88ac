#!/usr/bin/env bash
# The plain libraries stay plain: text/, core/, xls/, spreadsheet/ and macro/ include
# no Qt header and nothing from the layers above them (frontend/, gui/,
# win32/, platform/, app/), so their tests need no display and a Windows build
# needs no Qt. frontend/, the windows' logic under both front ends, sees the
# platform services only through their interfaces (services/): no header of
# platform/, no Qt and no windows.h. Inside xls/, only the reader's facade (xlsread.cpp)
# includes its public header: the inner layers (records, index, compound
# file, files) stand below it and never call back up. text/ is the bottom:
# it includes no other library of the program. services/, the platform
# services' interfaces, sits below everything that uses them: it includes
# only the standard library and itself.
#   check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
# A folder that is gone would pass unread: each must be there with sources.
for dir in text core xls spreadsheet macro frontend; do
    if [ -z "$(find "$dir" -name '*.cpp' -print -quit 2>/dev/null)" ]; then
        echo "No C++ sources in $1/$dir: the check cannot run" >&2
        exit 1
    fi
done
if [ -z "$(find services -name '*.h' -print -quit 2>/dev/null)" ]; then
    echo "No headers in $1/services: the check cannot run" >&2
    exit 1
fi
# matches PATTERN FOLDER...: the matching lines. grep's status 1 means none;
# 2 means it could not read something, which must not pass as "none".
matches() {
    local pattern=$1 status=0
    shift
    grep -rnE "$pattern" "$@" || status=$?
    if [ "$status" -gt 1 ]; then
        echo "grep could not read all of $* (status $status)" >&2
        exit 2
    fi
}
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
bad=$(matches "$include"'(Q[A-Za-z]*|qt[a-z]*/[^">]*|frontend/[^">]*|gui/[^">]*|win32/[^">]*|platform/[^">]*|app/[^">]*)[">]' \
    text core xls spreadsheet macro)
frontend=$(matches "$include"'(Q[A-Za-z]*|qt[a-z]*/[^">]*|gui/[^">]*|win32/[^">]*|platform/[^">]*|app/[^">]*|windows\.h)[">]' \
    frontend)
bad=$(printf '%s\n' "$bad" "$frontend" | grep -v '^$' || true)
if [ -n "$bad" ]; then
    echo "A plain library includes a window, platform or Qt header:"
    echo "$bad"
    exit 1
fi
above=$(matches "$include"'(core|xls|spreadsheet|macro)/[^">]*[">]' text)
if [ -n "$above" ]; then
    echo "The text library includes a library above it:"
    echo "$above"
    exit 1
fi
# Any quoted include but services/ itself, any of the program's folders, Qt
# or a system's window header: the interfaces need nothing but the standard
# library.
services=$(matches "$include"'(Q[A-Za-z]*|qt[a-z]*/[^">]*|windows\.h|X11/[^">]*|(text|core|xls|spreadsheet|macro|platform|frontend|gui|win32|app)/[^">]*)[">]' services)
quoted=$(matches '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' services)
services+=$(printf '%s\n' "$quoted" | grep -vE -e '^$' -e '"services/[^/"]+\.h"' || true)
if [ -n "$services" ]; then
    echo "The services' interfaces include something outside services/:"
    echo "$services"
    exit 1
fi
facade=$(grep -rnE "$include"'(xls/)?xlsread\.h[">]' xls | grep -v '^xls/xlsread\.cpp:' || true)
if [ -n "$facade" ]; then
    echo "An inner part of the workbook reader includes its facade, xls/xlsread.h:"
    echo "$facade"
    exit 1
fi
echo "text, core, xls, spreadsheet, macro and frontend include no Qt, gui, backend or app header;"
echo "text includes no other library of the program;"
echo "services includes only the standard library and itself;"
echo "inside xls/ only xlsread.cpp includes xlsread.h"
