#!/usr/bin/env bash
# The per-user installer under Wine: a silent install puts the programs in
# %LOCALAPPDATA%\Programs\Quillane with a Start-menu shortcut and an "Apps"
# entry; the installed program keeps its files in %APPDATA%\Quillane; a silent
# uninstall removes the program, the shortcut and the entry, and keeps the log;
# while the program runs, it removes nothing.
# The entry lists the installed size; the setup itself is DPI-aware (its last
# page, "Run Quillane", and the missing branding line are looked at by eye).
# installer-under-wine.sh SETUP RUNNER... (the runner is the build's Wine command)
set -euo pipefail
SETUP=$(realpath -m "$1")
shift
if [ ! -f "$SETUP" ]; then
    echo "No installer at $SETUP: scripts/build-windows writes it" >&2
    exit 77
fi
fail() {
    echo "$*" >&2
    exit 1
}
# A folder of the Windows user, as Windows names it and as Linux reaches it.
windows_folder() { "$@" cmd /c echo "%$VAR%" </dev/null | tr -d '\r'; }
unix_path() { "$@" winepath -u "$WINPATH" </dev/null | tr -d '\r'; }
VAR=LOCALAPPDATA LOCAL_WIN=$(windows_folder "$@")
VAR=APPDATA APPDATA_WIN=$(windows_folder "$@")
WINPATH=$LOCAL_WIN LOCAL=$(unix_path "$@")
WINPATH=$APPDATA_WIN ROAMING=$(unix_path "$@")
INSTDIR=$LOCAL/Programs/Quillane
SHORTCUT="$ROAMING/Microsoft/Windows/Start Menu/Programs/Quillane.lnk"
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillane'
USERFILES=$ROAMING/Quillane
[ ! -e "$INSTDIR" ] || fail "$INSTDIR exists before the test"
[ ! -e "$USERFILES" ] || fail "$USERFILES exists before the test"
trap 'rm -rf "$USERFILES" "$INSTDIR"' EXIT

# Windows draws a setup without this blurred at 150 %.
grep -aq '<dpiAware [^>]*>true</dpiAware>' "$SETUP" || fail "the setup's manifest is not DPI-aware"

"$@" "$SETUP" /S </dev/null
for file in quillane.exe quillane-batches.exe uninstall.exe; do
    [ -f "$INSTDIR/$file" ] || fail "not installed: $INSTDIR/$file"
done
[ -f "$SHORTCUT" ] || fail "no Start-menu shortcut: $SHORTCUT"
"$@" reg query "$KEY" /v UninstallString </dev/null | grep -q 'uninstall\.exe' ||
    fail "no uninstall entry under $KEY"
# The size in KiB, as the installed apps list shows it: what is in the folder.
size=$("$@" reg query "$KEY" /v EstimatedSize </dev/null | tr -d '\r' |
    sed -n 's/.*EstimatedSize *REG_DWORD *0x\([0-9a-fA-F]*\).*/\1/p')
[ -n "$size" ] || fail "no EstimatedSize in the uninstall entry"
size=$((16#$size))
folder=$(du -sk "$INSTDIR" | cut -f1)
[ "$size" -ge $((folder * 9 / 10)) ] && [ "$size" -le $((folder * 11 / 10)) ] ||
    fail "EstimatedSize is $size KiB, the folder holds $folder KiB"

# The installed program starts and names the user's folder for both files.
PATHS=$("$@" "$INSTDIR/quillane.exe" --paths </dev/null | tr -d '\r')
expected="settings: $APPDATA_WIN\\Quillane\\quillane.ini
log: $APPDATA_WIN\\Quillane\\dispatchlog.txt"
[ "$PATHS" = "$expected" ] || fail "quillane.exe --paths said:
$PATHS
expected:
$expected"

# A log written while it was installed outlives the uninstall.
mkdir -p "$USERFILES"
printf 'Ann Lee\r\n' >"$USERFILES/dispatchlog.txt"

# Uninstalling while the program runs removes nothing: a running exe cannot
# be deleted, and a copy without its uninstaller could not be removed later.
"$@" "$INSTDIR/quillane.exe" </dev/null >/dev/null 2>&1 &
RUNNING=$!
# Wine runs the program in the process started here; once its exe is mapped,
# the file is in use.
for _ in $(seq 60); do
    grep -q 'quillane\.exe' "/proc/$RUNNING/maps" 2>/dev/null && break
    sleep 0.5
done
grep -q 'quillane\.exe' "/proc/$RUNNING/maps" 2>/dev/null || fail "the installed quillane.exe did not start"
"$@" "$INSTDIR/uninstall.exe" /S </dev/null || true
# The uninstaller runs from a copy of itself (~nsuN.tmp\Un.exe in %TEMP%),
# started before it returns: wait until that copy has ended (it may have
# already, since it stops at once).
copy_runs() { pgrep -f '~nsu[^ ]*\.tmp\\Un[^ \\]*\.exe' >/dev/null; }
for _ in $(seq 60); do
    copy_runs || break
    sleep 0.5
done
copy_runs && fail "the uninstaller did not end while Quillane ran"
for file in quillane.exe quillane-batches.exe uninstall.exe quillane.installed; do
    [ -f "$INSTDIR/$file" ] || fail "uninstalling while Quillane ran removed $file"
done
"$@" reg query "$KEY" </dev/null >/dev/null 2>&1 ||
    fail "uninstalling while Quillane ran removed the uninstall entry"
kill "$RUNNING"
wait "$RUNNING" 2>/dev/null || true

"$@" "$INSTDIR/uninstall.exe" /S </dev/null
# The uninstaller runs from a copy of itself and returns at once.
for _ in $(seq 60); do
    [ -e "$INSTDIR" ] || break
    sleep 0.5
done
[ ! -e "$INSTDIR" ] || fail "the program folder is still there: $(ls "$INSTDIR")"
[ ! -e "$SHORTCUT" ] || fail "the shortcut is still there"
if "$@" reg query "$KEY" </dev/null >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
[ "$(cat "$USERFILES/dispatchlog.txt")" = $'Ann Lee\r' ] || fail "the log did not survive"
echo "installed, started, uninstalled; the log stayed"
