#!/usr/bin/env bash
# End to end under Wine: quillane.exe types names into chooser_win.exe, a
# Win32 window that stands in for the viewer's Person Chooser, and must do so
# with the same keys as the Linux program (tests/macro/e2e_invite.sh).
#   e2e_invite_win.sh CASE QUILLANE_EXE CHOOSER_EXE EMULATOR...
#     CASE: current | old | cancel | focus | close
#     cancel: quillane's minimized window is restored through the window
#             manager during a run: the run stops, no further keys
#     focus: another window is activated during a run: no window gets another key
#     close: the minimized main window is closed through the window manager
#            during a run
# Needs DISPLAY (scripts/test starts Xvfb with openbox and one wineserver for
# the run); exits 77 (skipped) without.
set -euo pipefail
CASE=$1
QUILLANE_EXE=$2
CHOOSER_EXE=$3
shift 3
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- chooser log"; cat "$WORK/chooser.log" 2>/dev/null || true
    echo "--- dispatchlog.txt"; od -c "$WORK/dispatchlog.txt" 2>/dev/null || true
    echo "--- quillane's output"; cat "$WORK/stderr.txt" 2>/dev/null || true
    exit 1
}
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}
# A Linux path as the Windows programs see it (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Settings and log live beside the executable: give this run its own copy.
cp "$QUILLANE_EXE" "$WORK/quillane.exe"
OLD=no; DELAY=1
[ "$CASE" = old ] && OLD=yes
[ "$CASE" = cancel ] && DELAY=5
[ "$CASE" = focus ] && DELAY=3
[ "$CASE" = close ] && DELAY=5
printf '[Main]\r\nUpdates=no\r\n[Macro]\r\nSearch Delay=%s\r\nPlay Sound=yes\r\nSound Name=Ding\r\nOld Viewer=%s\r\n' \
    "$DELAY" "$OLD" > "$WORK/quillane.ini"

# Sounds go to a file, so the test can tell whether one was played: Wine
# plays through ALSA in the program's own process.
printf '<%s>\npcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' \
    /usr/share/alsa/alsa.conf "$WORK/sound.raw" > "$WORK/asound.conf"

# The names, as copied from the chat history; single words are skipped. The
# chooser puts them on the Windows clipboard before it reports "Ready".
if [ "$CASE" = cancel ] || [ "$CASE" = close ]; then
    printf '%s' 'Ava Sample, Ben Example' > "$WORK/names.txt"
elif [ "$CASE" = focus ]; then
    printf '%s' 'Ava Sample, Ben Example, Cid Third' > "$WORK/names.txt"
else
    printf '%s' $'Ava Sample, Single\nBen Example' > "$WORK/names.txt"
fi
CHOOSER_ARGS=("$(winpath "$WORK/chooser.log")" "--clipboard=$(winpath "$WORK/names.txt")")
[ "$CASE" = old ] && CHOOSER_ARGS+=(old)
"$@" "$CHOOSER_EXE" "${CHOOSER_ARGS[@]}" >"$WORK/chooser.out" 2>&1 &
CHOOSER=$!
PIDS+=($CHOOSER)
wait_for 30 grep -q '^Ready' "$WORK/chooser.log" 2>/dev/null || {
    cat "$WORK/chooser.out"; fail "the chooser did not start"; }
CHOOSER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$CHOOSER" --name '^Receiver$' | head -1)
xdotool windowactivate --sync "$CHOOSER_WIN"

if [ "$CASE" = focus ]; then
    # A second chooser stands for any other window (a chat line, a browser).
    "$@" "$CHOOSER_EXE" "$(winpath "$WORK/other.log")" >"$WORK/other.out" 2>&1 &
    OTHER=$!
    PIDS+=($OTHER)
    wait_for 30 grep -q '^Ready' "$WORK/other.log" 2>/dev/null || fail "second chooser did not start"
    OTHER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$OTHER" --name '^Receiver$' | head -1)
    xdotool windowactivate --sync "$CHOOSER_WIN"
fi

ALSA_CONFIG_PATH="$WORK/asound.conf" "$@" "$WORK/quillane.exe" autorun autoclose >"$WORK/stderr.txt" 2>&1 &
QUILLANE=$!
PIDS+=($QUILLANE)

if [ "$CASE" = focus ]; then
    # The user clicks into another window during the second name's search.
    wait_for 30 grep -q '^Search: Ben Example' "$WORK/chooser.log" || fail "no second search"
    sleep 1
    xdotool windowactivate --sync "$OTHER_WIN"
    seen=$(wc -l < "$WORK/chooser.log")
    sleep 5 # past the search delay: the pick keys must not come, anywhere
    [ "$(wc -l < "$WORK/chooser.log")" = "$seen" ] || fail "the first window got keys after the focus moved"
    grep -v -q '^Ready$' "$WORK/other.log" && {
        echo "--- other window"; cat "$WORK/other.log"; fail "the other window got keys"; }
    grep -q 'Cid Third' "$WORK/chooser.log" && fail "the run went on to the next name"
    printf 'Ava Sample\r\n' | cmp -s - "$WORK/dispatchlog.txt" || fail "the log holds more than the picked name"
    kill -0 "$QUILLANE" 2>/dev/null || fail "Quillane should stay to tell the user"
    [ ! -s "$WORK/sound.raw" ] || fail "a stopped run played a sound"
    echo "PASS: focus"
    exit 0
fi

if [ "$CASE" = close ]; then
    # Close the minimized main window through the window manager during the
    # first name's search wait.
    wait_for 30 grep -q '^Search: Ava Sample' "$WORK/chooser.log" || fail "no search"
    sleep 1
    QWIN=$(xdotool search --all --pid "$QUILLANE" --name '^Quillane 2\.1' | head -1)
    [ -n "$QWIN" ] || fail "no main window"
    wmctrl -i -c "$QWIN"
    wait_for 5 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not exit after the close"
    status=0
    wait "$QUILLANE" || status=$?
    sleep 5 # past the end of the search delay
    sed -n '/^Search: Ava Sample/,$p' "$WORK/chooser.log" | grep -q -v '^Search: Ava Sample' &&
        fail "keys reached the chooser after the close"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
    [ "$status" != 0 ] || fail "an autoclose run that left names must not exit with 0"
    grep -q '2 of 2 items were not typed' "$WORK/stderr.txt" || fail "the untyped names were not reported"
    echo "PASS: close"
    exit 0
fi

if [ "$CASE" = cancel ]; then
    # Restore Quillane through the window manager during the first name's
    # search wait, as a user does from the taskbar.
    wait_for 30 grep -q '^Search: Ava Sample' "$WORK/chooser.log" || fail "no search"
    sleep 1
    QWIN=$(xdotool search --all --pid "$QUILLANE" --name '^Quillane 2\.1' | head -1)
    [ -n "$QWIN" ] || fail "no main window"
    xdotool windowactivate "$QWIN"
    sleep 6 # past the end of the search delay: the pick keys must not come
    kill -0 "$QUILLANE" 2>/dev/null || fail "a cancelled run must not close the program"
    sed -n '/^Search: Ava Sample/,$p' "$WORK/chooser.log" | grep -q '^Tab$' &&
        fail "pick keys were sent after the cancel"
    grep -q 'Ben Example' "$WORK/chooser.log" && fail "the run went on to the next name"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
    [ ! -s "$WORK/sound.raw" ] || fail "a cancelled run played a sound"
    echo "PASS: cancel"
    exit 0
fi

wait_for 60 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not close by itself"
wait "$QUILLANE" || fail "quillane exited with an error"

# What the chooser saw for each name, in order: the Linux case's keys.
if [ "$CASE" = old ]; then
    PICK='Return'; BACK=2
else
    PICK=$'Tab\nReturn'; BACK=3
fi
expected=""
for name in "Ava Sample" "Ben Example"; do
    expected+=$'Ctrl\nCtrl+V\nReturn\nSearch: '"$name"$'\n'"$PICK"$'\nPicked: '"$name"$'\n'
    for _ in $(seq "$BACK"); do expected+=$'Shift\nShift+Backtab\n'; done
done
actual=$(grep -v -E '^Ready$' "$WORK/chooser.log")
[ "$actual" = "${expected%$'\n'}" ] || {
    echo "--- expected"; printf '%s\n' "$expected"; fail "unexpected keys"; }
# The Windows log writer ends each line with CR LF, as the Linux one does.
printf 'Ava Sample\r\nBen Example\r\n' | cmp -s - "$WORK/dispatchlog.txt" || fail "log content"
[ -s "$WORK/sound.raw" ] || fail "no completion sound"
echo "PASS: $CASE"
