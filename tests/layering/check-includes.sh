#!/usr/bin/env bash
# What the compiler cannot refuse. Each library sees only the headers of what
# it links (the probes beside this script prove it), but a system's own
# headers are found whatever a library links: mingw finds windows.h
# everywhere, so frontend/, the windows' logic under both front ends, is
# checked here for it. services/, the platform services' interfaces, sits
# below everything that uses them: it includes only the standard library and
# itself (no Qt, windows.h or X11, which a user's include path may hold).
# Inside xls/, only the reader's facade (xlsread.cpp) includes its public
# header: the inner layers (records, index, compound file, files) stand below
# it and never call back up; one library, so the compiler cannot tell them
# apart.
#   check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
# A folder that is gone would pass unread: each must be there with sources.
for dir in xls frontend; do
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
bad=$(matches "$include"'windows\.h[">]' frontend)
if [ -n "$bad" ]; then
    echo "frontend includes windows.h:"
    echo "$bad"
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
echo "frontend includes no windows.h;"
echo "services includes only the standard library and itself;"
echo "inside xls/ only xlsread.cpp includes xlsread.h"
