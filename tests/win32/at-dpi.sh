#!/usr/bin/env bash
# Runs a Windows program under Wine with the display at DPI dots per inch
# (96 is 100 %, 144 is 150 %, 192 is 200 %): at-dpi.sh DPI PROGRAM RUNNER...
# (the runner is the build's Wine command). The program learns the DPI it was
# given from QUILLANE_TEST_DPI.
# The DPI is "LogPixels" under HKCU\Control Panel\Desktop. Wine 8 reads it
# once per process, but Wine 10 fixes the monitors' DPI when the wineserver
# starts, so the program runs in a Wine prefix of its own, with a wineserver
# started after the value was set. The caller's prefix and wineserver are
# left alone.
set -euo pipefail
DPI=$1
PROGRAM=$2
shift 2
WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINESERVER" ] || WINESERVER=wineserver
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
cleanup() {
    "$WINESERVER" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
"$@" wineboot -i >/dev/null 2>&1
# The fonts of the run's own prefix (scripts/test gives them to it).
"$(dirname "${BASH_SOURCE[0]}")/../support/wine-fonts.sh" "$WINEPREFIX"
"$@" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null
# The next program starts a new wineserver, which reads the saved value.
"$WINESERVER" -w
QUILLANE_TEST_DPI=$DPI "$@" "$PROGRAM"
