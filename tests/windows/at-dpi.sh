#!/usr/bin/env bash
# Runs a Windows program under Wine with the display at DPI dots per inch
# (96 is 100 %, 144 is 150 %, 192 is 200 %), then puts the prefix's setting
# back: at-dpi.sh DPI PROGRAM RUNNER... (the runner is the build's Wine
# command). The program learns the DPI it was given from QUILLANE_TEST_DPI.
# Wine 8 reads the DPI once per process, from "LogPixels" under
# HKCU\Control Panel\Desktop (before the machine-wide value under
# HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts), so
# tests at different DPIs share one wineserver but must not run at once.
set -euo pipefail
DPI=$1
PROGRAM=$2
shift 2
KEY='HKCU\Control Panel\Desktop'
restore() { "$@" reg delete "$KEY" /v LogPixels /f >/dev/null 2>&1 || true; }
trap 'restore "$@"' EXIT
"$@" reg add "$KEY" /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null
QUILLANE_TEST_DPI=$DPI "$@" "$PROGRAM"
