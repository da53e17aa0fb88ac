#!/usr/bin/env bash
# End to end on a real X server: build/quillane types names into a receiver
# window that stands in for the viewer's Person Chooser.
#   e2e_invite.sh BUILD_DIR CASE     CASE: current | old | cancel | focus | close
#     focus: another window is activated during a run: no window gets another key
#     close: the main window is closed through the window manager during a run
# Needs DISPLAY (scripts/test starts Xvfb with openbox); exits 77 (skipped) without.
set -euo pipefail
BUILD=$1
CASE=$2
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
export QT_QPA_PLATFORM=xcb

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- receiver log"; cat "$WORK/receiver.log" 2>/dev/null || true
    echo "--- dispatchlog.txt"; od -c "$WORK/dispatchlog.txt" 2>/dev/null || true
    exit 1
}
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# Settings and log live beside the executable: give this run its own copy.
cp "$BUILD/quillane" "$WORK/quillane"
OLD=no; DELAY=1; SOUND=yes
[ "$CASE" = old ] && OLD=yes
[ "$CASE" = cancel ] && DELAY=5
[ "$CASE" = focus ] && DELAY=3
[ "$CASE" = close ] && DELAY=5
printf '[Main]\r\nUpdates=no\r\n[Macro]\r\nSearch Delay=%s\r\nPlay Sound=%s\r\nSound Name=Ding\r\nOld Viewer=%s\r\n' \
    "$DELAY" "$SOUND" "$OLD" > "$WORK/quillane.ini"

# Sounds go to a file, so the test can tell whether one was played.
printf '<%s>\npcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' \
    /usr/share/alsa/alsa.conf "$WORK/sound.raw" > "$WORK/asound.conf"
export ALSA_CONFIG_PATH="$WORK/asound.conf"

RECEIVER_MODE=()
[ "$CASE" = old ] && RECEIVER_MODE=(old)
"$BUILD/quillane_receiver" "$WORK/receiver.log" "${RECEIVER_MODE[@]}" &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$WORK/receiver.log" || fail "receiver did not start"
RECEIVER_WIN=$(xdotool search --all --sync --onlyvisible --pid "${PIDS[0]}" --name '^Receiver$' | head -1)
xdotool windowactivate --sync "$RECEIVER_WIN"

# The names, as copied from the chat history; single words are skipped.
if [ "$CASE" = cancel ] || [ "$CASE" = close ]; then
    NAMES='Ava Sample, Ben Example'
elif [ "$CASE" = focus ]; then
    NAMES='Ava Sample, Ben Example, Cid Third'
else
    NAMES=$'Ava Sample, Single\nBen Example'
fi
# In the foreground of its own job (-quiet), so the pid is this xclip's,
# not the newest one on the machine; ready once the clipboard holds the text.
printf '%s' "$NAMES" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]' _ "$NAMES" ||
    fail "xclip did not take the clipboard"

if [ "$CASE" = focus ]; then
    # A second receiver stands for any other window (a chat line, a browser).
    "$BUILD/quillane_receiver" "$WORK/other.log" &
    OTHER=$!
    PIDS+=($OTHER)
    wait_for 10 grep -q '^Ready' "$WORK/other.log" || fail "second receiver did not start"
    OTHER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$OTHER" --name '^Receiver$' | head -1)
    xdotool windowactivate --sync "$RECEIVER_WIN"
fi

"$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt" &
QUILLANE=$!
PIDS+=($QUILLANE)

if [ "$CASE" = focus ]; then
    # The user clicks into another window during the second name's search.
    wait_for 30 grep -q '^Search: Ben Example' "$WORK/receiver.log" || fail "no second search"
    sleep 1
    xdotool windowactivate --sync "$OTHER_WIN"
    seen=$(wc -l < "$WORK/receiver.log")
    sleep 5 # past the search delay: the pick keys must not come, anywhere
    [ "$(wc -l < "$WORK/receiver.log")" = "$seen" ] || fail "the first window got keys after the focus moved"
    grep -v -q '^Ready$' "$WORK/other.log" && {
        echo "--- other window"; cat "$WORK/other.log"; fail "the other window got keys"; }
    grep -q 'Cid Third' "$WORK/receiver.log" && fail "the run went on to the next name"
    [ "$(cat "$WORK/dispatchlog.txt")" = $'Ava Sample\r' ] || fail "the log holds more than the picked name"
    kill -0 "$QUILLANE" 2>/dev/null || fail "Quillane should stay to tell the user"
    [ ! -s "$WORK/sound.raw" ] || fail "a stopped run played a sound"
    echo "PASS: focus"
    exit 0
fi

if [ "$CASE" = close ]; then
    # Close the minimized main window through the window manager during the
    # first name's search wait.
    wait_for 20 grep -q '^Search: Ava Sample' "$WORK/receiver.log" || fail "no search"
    sleep 1
    QWIN=$(xdotool search --all --pid "$QUILLANE" --name '^Quillane 2\.1' | head -1)
    [ -n "$QWIN" ] || fail "no main window"
    wmctrl -i -c "$QWIN"
    wait_for 3 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not exit after the close"
    status=0
    wait "$QUILLANE" || status=$?
    sleep 5 # past the end of the search delay
    sed -n '/^Search: Ava Sample/,$p' "$WORK/receiver.log" | grep -q -v '^Search: Ava Sample' &&
        fail "keys reached the chooser after the close"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
    [ "$status" != 0 ] || fail "an autoclose run that left names must not exit with 0"
    grep -q '2 of 2 items were not typed' "$WORK/stderr.txt" || {
        cat "$WORK/stderr.txt"; fail "the untyped names were not reported"; }
    echo "PASS: close"
    exit 0
fi

if [ "$CASE" = cancel ]; then
    # Restore Quillane during the search wait of the first name.
    wait_for 20 grep -q '^Search: Ava Sample' "$WORK/receiver.log" || fail "no search"
    sleep 1
    # This run's main window (by process: other Quillanes may be open).
    QWIN=$(xdotool search --all --pid "$QUILLANE" --name '^Quillane 2\.1' | head -1)
    [ -n "$QWIN" ] || fail "no main window"
    xdotool windowactivate "$QWIN"
    sleep 6 # past the end of the search delay: the pick keys must not come
    kill -0 "$QUILLANE" 2>/dev/null || fail "a cancelled run must not close the program"
    sed -n '/^Search: Ava Sample/,$p' "$WORK/receiver.log" | grep -q '^Tab$' &&
        fail "pick keys were sent after the cancel"
    grep -q 'Ben Example' "$WORK/receiver.log" && fail "the run went on to the next name"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
    [ ! -s "$WORK/sound.raw" ] || fail "a cancelled run played a sound"
    echo "PASS: cancel"
    exit 0
fi

wait_for 60 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not close by itself"
wait "$QUILLANE" || fail "quillane exited with an error"

# What the receiver saw for each name, in order.
if [ "$CASE" = old ]; then
    PICK='Return'; BACK=2
else
    PICK=$'Tab\nReturn'; BACK=3
fi
expected=""
for name in "Ava Sample" "Ben Example"; do
    expected+=$'Ctrl\nCtrl+V\nReturn\nSearch: '"$name"$'\n'"$PICK"$'\n'
    for _ in $(seq "$BACK"); do expected+=$'Shift\nShift+Backtab\n'; done
done
actual=$(grep -v -E '^(Ready|Picked: .*)$' "$WORK/receiver.log")
[ "$actual" = "${expected%$'\n'}" ] || {
    echo "--- expected"; printf '%s\n' "$expected"; fail "unexpected keys"; }
grep -q 'Single' "$WORK/receiver.log" && fail "a single word was typed"
[ "$(cat "$WORK/dispatchlog.txt")" = $'Ava Sample\r\nBen Example\r' ] || fail "log content"
[ -s "$WORK/sound.raw" ] || fail "no completion sound"
echo "PASS: $CASE"
