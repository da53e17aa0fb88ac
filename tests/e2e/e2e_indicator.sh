#!/usr/bin/env bash
# The run where the user looks while the program is minimized, end to end on
# a private session bus: the launcher entry's progress rises to 100 % and is
# cleared, one notification says the run is done, and the entry asks for no
# attention once the program has closed; without a bus the run still passes
# and nothing is notified.
#   e2e_indicator.sh BUILD_DIR
# Needs DISPLAY, dbus-run-session and dbus-monitor; exits 77 (skipped) without.
set -euo pipefail
BUILD=$1
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
command -v dbus-run-session >/dev/null && command -v dbus-monitor >/dev/null ||
    { echo "no dbus-run-session or dbus-monitor: skipped"; exit 77; }

if [ -z "${QUILLANE_ON_PRIVATE_BUS:-}" ]; then
    export QUILLANE_ON_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

. "$HERE/../support/e2e-basics.sh"
e2e_dump() {
    echo "--- notifications"; cat "$WORK/notify.log" 2>/dev/null || true
    echo "--- launcher entry"; cat "$WORK/entry.txt" 2>/dev/null || true
}

dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" \
    > "$WORK/monitor.log" 2>&1 &
PIDS+=($!)
"$HERE/notification_server.py" "$WORK/notify.log" &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$WORK/notify.log" || fail "the notification stand-in did not start"
sleep 0.5 # the monitor's match is in place

# A completed run of two names (the "current" case), on the bus.
"$HERE/e2e_invite.sh" "$BUILD" current || fail "the run on the bus failed"

# Each Update signal as one line: "update KEY=VALUE ...", e.g.
# "update count=1 count-visible=true progress=0.5 progress-visible=true urgent=false".
awk '
    /member=Update/ { if (line != "") print line; line = "update"; next }
    /string "/ { gsub(/.*string "|"$/, ""); key = $0; next }
    /variant/ { value = $NF; line = line " " key "=" value }
    END { if (line != "") print line }
' "$WORK/monitor.log" > "$WORK/entry.txt"
[ -s "$WORK/entry.txt" ] || fail "no launcher entry update"
# The progress shown rises, never falls, reaches 1, and is hidden at the end.
awk '
    { p = ""; v = "" }
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "progress") p = kv[2];
                                  if (kv[1] == "progress-visible") v = kv[2] } }
    p != "" && v == "true" { if (p + 0 < last) bad = 1; last = p + 0; shown = 1 }
    p != "" { lastvisible = v }
    END { exit !(shown && !bad && last == 1 && lastvisible == "false") }
' "$WORK/entry.txt" || fail "the launcher progress did not rise to 100 % and clear"
grep -q 'application://quillane.desktop' "$WORK/monitor.log" || fail "not for quillane.desktop"
# The end asks for attention; the program that closed by itself leaves the
# entry asking for none.
urgent=$(grep -o 'urgent=[a-z]*' "$WORK/entry.txt" | uniq | tr '\n' ' ')
[ "$urgent" = "urgent=false urgent=true urgent=false " ] ||
    fail "the entry's attention went $urgent, not on at the end and off at the exit"

[ "$(grep -c '^notify' "$WORK/notify.log")" = 1 ] || fail "not one notification"
grep -qx 'notify 0|Quillane|2 names typed. Press "Send Invitations" in the viewer. -> 1' \
    "$WORK/notify.log" || fail "unexpected notification"

# Without "autoclose" the program stays minimized after the run; restoring it
# withdraws the notification.
echo Ready > "$WORK/notify.log"
RUN="$WORK/run"
mkdir "$RUN"
cp "$BUILD/quillane" "$RUN/quillane"
printf '[Main]\r\nUpdates=no\r\n[Macro]\r\nSearch Delay=0\r\nPlay Sound=no\r\n' > "$RUN/quillane.ini"
"$BUILD/quillane_receiver" "$RUN/chooser.log" >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$RUN/chooser.log" || fail "receiver did not start"
RECEIVER_WIN=$(xdotool search --all --sync --onlyvisible --pid "${PIDS[-1]}" --name '^Receiver$' | head -1)
xdotool windowactivate --sync "$RECEIVER_WIN"
printf 'Ava Sample' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "Ava Sample" ]' ||
    fail "xclip did not take the clipboard"
# A run lock of this test's own (as e2e_invite.sh gives the run above).
mkdir -m 700 "$RUN/xdg-run"
XDG_RUNTIME_DIR="$RUN/xdg-run" QT_QPA_PLATFORM=xcb "$RUN/quillane" autorun >/dev/null 2>&1 &
QUILLANE=$!
PIDS+=($QUILLANE)
wait_for 20 grep -q '^notify' "$WORK/notify.log" || fail "no notification at the end"
MAIN_WIN=$(xdotool search --all --pid "$QUILLANE" --name 'Orrinwell$' | head -1)
wmctrl -i -a "$MAIN_WIN"
SHOWN=$(sed -n 's/^notify .* -> //p' "$WORK/notify.log")
wait_for 10 grep -qx "close $SHOWN" "$WORK/notify.log" || fail "the notification stayed after the restore"
kill "$QUILLANE"

# No bus for the program: the run passes as before, nothing reaches the service.
: > "$WORK/notify.log"
DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-such-bus" "$HERE/e2e_invite.sh" "$BUILD" current ||
    fail "the run without a bus failed"
grep -q '^notify' "$WORK/notify.log" && fail "a notification without the bus"
echo "PASS: indicator"
