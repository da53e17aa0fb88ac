#!/usr/bin/env bash
# End to end on a real X server: build/quillane types names into a receiver
# window that stands in for the viewer's Person Chooser.
#   e2e_invite.sh BUILD_DIR CASE     CASE: current | old | cancel | focus | close | logfull |
#                                             nohandover | desktop | twice | heldkey |
#                                             keyletgo | strayshift | logfifo | logclose |
#                                             sigterm | logcut | twicebehind
# (the cases and their checks: tests/support/e2e-invite-common.sh, shared with
# the Windows run under Wine; the Linux-only ones below:
#   twice: two programs started at once: one types, the other refuses
#   twicebehind: the refused program appears while another window has the
#           keyboard, as the typing one's has just before it minimizes; once
#           that window is minimized the chooser has the keyboard again (not
#           the refused program, not nobody)
#   heldkey: Shift held on the keyboard for good: nothing typed, status 3
#   keyletgo: Shift held and let go during the run's wait: typed as usual
#   strayshift: Shift left down through XTest (a killed run): released, typed
#   logfifo: the log is a FIFO: the question, No, status 3, nothing typed
#   logclose: the log's fsync fails at its close (strace): named, status 4
#   sigterm: SIGTERM during a search: no further key, nothing logged, status 3
#   logcut: a file-size limit cuts a log line and the cut-back fails (strace):
#           the fragment is named, status 4; the next run will not glue onto it)
# Needs DISPLAY (scripts/test starts Xvfb with openbox, desktop-session.sh
# the other desktops); exits 77 (skipped) without.
set -euo pipefail
BUILD=$1
CASE=$2
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
export QT_QPA_PLATFORM=xcb
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e-invite-common.sh"

# Settings and log live beside the executable: give this run its own copy.
cp "$BUILD/quillane" "$WORK/quillane"
e2e_start
# The run lock lives in the runtime folder: this test's own, so tests and
# developers running at the same time never share it.
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export ALSA_CONFIG_PATH="$WORK/asound.conf"

RECEIVER_MODE=("--avatars=$AVATARS")
[ "$CASE" = old ] && RECEIVER_MODE+=(old)
# The desktop's own window (a file manager's icons) is the only other one.
[ "$CASE" = desktop ] && RECEIVER_MODE+=(--desktop)
"$BUILD/quillane_receiver" "$CHOOSER_LOG" "${RECEIVER_MODE[@]}" &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$CHOOSER_LOG" || fail "receiver did not start"
RECEIVER_WIN=$(xdotool search --all --sync --onlyvisible --pid "${PIDS[0]}" --name '^Receiver$' | head -1)
CHOOSER_WIN=$RECEIVER_WIN
focus_window "$RECEIVER_WIN"

# In the foreground of its own job (-quiet), so the pid is this xclip's,
# not the newest one on the machine; ready once the clipboard holds the text.
printf '%s' "$NAMES" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]' _ "$NAMES" ||
    fail "xclip did not take the clipboard"

if [ "$CASE" = focus ] || [ "$CASE" = twicebehind ]; then
    # A second receiver stands for any other window (a chat line, a browser).
    "$BUILD/quillane_receiver" "$OTHER_LOG" &
    OTHER=$!
    PIDS+=($OTHER)
    wait_for 10 grep -q '^Ready' "$OTHER_LOG" || fail "second receiver did not start"
    OTHER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$OTHER" --name '^Receiver$' | head -1)
    focus_window "$RECEIVER_WIN"
fi

if [ "$CASE" = desktop ]; then
    # The desktop's clipboard manager keeps what the program leaves there.
    "$BUILD/quillane_clipboard_keeper" "$WORK/keeper.log" &
    PIDS+=($!)
    wait_for 10 grep -q '^Ready' "$WORK/keeper.log" || fail "the clipboard manager did not start"
fi
HOLD=""
case "$CASE" in
heldkey | keyletgo)
    # Held for good (until the test lets go), or let go during the run's wait.
    seconds=60
    [ "$CASE" = keyletgo ] && seconds=5
    "$BUILD/quillane_holdkey" Shift_L "$seconds" >"$WORK/hold.txt" &
    HOLD=$!
    PIDS+=($HOLD)
    wait_for 5 grep -q held "$WORK/hold.txt" || fail "the key could not be held"
    HELD_BEFORE=1
    ;;
strayshift)
    xdotool keydown Shift_L # and xdotool is gone: nobody lets go
    HELD_BEFORE=1
    ;;
logfifo)
    mkfifo "$WORK/dispatchlog.txt"
    ;;
esac

if [ "$CASE" = logfull ]; then
    write_prefilled_log
    (ulimit -f 2 && exec "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt") &
elif [ "$CASE" = logcut ]; then
    # 2040 bytes of whole lines: the limit of 2048 cuts "Ava Sample" after
    # "Ava Samp", and the cut-back that would remove it fails.
    for _ in $(seq 204); do printf 'Old Name\r\n'; done > "$WORK/dispatchlog.txt"
    (ulimit -f 2 && exec strace -f -qq -o /dev/null -e trace=ftruncate -e inject=ftruncate:error=EIO \
        "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt") &
elif [ "$CASE" = logclose ]; then
    # Every fsync fails: the names reach the file, its close reports the failure.
    strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO \
        "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt" &
elif [ "$CASE" = twicebehind ]; then
    # The other run holds the lock, its window the keyboard.
    focus_window "$OTHER_WIN"
    (exec 9>"$XDG_RUNTIME_DIR/quillane.lock" && flock 9 && exec sleep 60) &
    PIDS+=($!)
    wait_for 5 bash -c '! flock -n "$1" true' _ "$XDG_RUNTIME_DIR/quillane.lock" ||
        fail "the lock could not be held"
    "$WORK/quillane" autorun autoclose >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
elif [ "$CASE" = twice ]; then
    "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt" &
    FIRST=$!
    "$WORK/quillane" autorun autoclose 2>"$WORK/stderr2.txt" &
    SECOND=$!
    PIDS+=($FIRST $SECOND)
else
    "$WORK/quillane" autorun autoclose >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
fi
QUILLANE=$!
PIDS+=($QUILLANE)

# The Linux-only cases; the rest are shared with Windows.
# Nothing but the held Shift itself reached the chooser.
names_typed_nowhere() {
    grep -v -E '^(Ready|Shift)$' "$CHOOSER_LOG" | grep -q . && fail "keys reached the chooser"
    return 0
}
case "$CASE" in
twice)
    # Whichever took the lock types; the other says so in a box that leaves
    # the keyboard with the chooser, and ends with status 3 after OK.
    refused=""
    wait_for 20 bash -c 'for p in "$@"; do xdotool search --all --onlyvisible --pid "$p" --name "^Information$" 2>/dev/null | grep -q . && exit 0; done; exit 1' _ "$FIRST" "$SECOND" ||
        fail "neither program said another was typing"
    if xdotool search --all --onlyvisible --pid "$FIRST" --name '^Information$' >/dev/null 2>&1; then
        QUILLANE=$SECOND refused=$FIRST refusedErr="$WORK/stderr.txt"
    else
        QUILLANE=$FIRST refused=$SECOND refusedErr="$WORK/stderr2.txt"
    fi
    check_completed
    QUILLANE=$refused
    click_ok_and_exit_status 3
    grep -q 'Another Quillane is typing names right now: wait for it to finish.' "$refusedErr" ||
        fail "the refusal was not on standard error"
    grep -q '3 of 3 items were not typed' "$refusedErr" || fail "the refused items were not listed"
    ;;
twicebehind)
    wait_for 20 has_message_box || fail "the refused program said nothing"
    # The window manager picks the next window for the keyboard.
    xdotool windowminimize --sync "$OTHER_WIN"
    focused_on_chooser() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$CHOOSER_WIN" ]; }
    wait_for 5 focused_on_chooser ||
        fail "the keyboard did not go back to the chooser, but to $(xdotool getwindowfocus getwindowname 2>&1)"
    click_ok_and_exit_status 3
    focused_on_chooser || fail "the refusal took the keyboard from the chooser"
    names_typed_nowhere
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "a name was logged"
    grep -q 'Another Quillane is typing names right now: wait for it to finish.' "$WORK/stderr.txt" ||
        fail "the refusal was not on standard error"
    ;;
heldkey)
    wait_for 20 has_message_box || fail "the run did not give up on the held key"
    names_typed_nowhere
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "a name was logged"
    kill "$HOLD"; wait "$HOLD" || true # the user lets go, then presses OK
    ok_and_exit_status 3
    grep -q 'Nothing was typed: the Shift key was held down for 5 seconds' "$WORK/stderr.txt" ||
        fail "the held key was not named"
    grep -q '3 of 3 items were not typed' "$WORK/stderr.txt" || fail "the items were not listed"
    ;;
keyletgo | strayshift)
    check_completed
    ;;
sigterm)
    wait_for 30 grep -q "^Search: ${TYPED[0]}\$" "$CHOOSER_LOG" || fail "no search"
    kill -TERM "$QUILLANE"
    status=0
    wait_for 5 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not end"
    wait "$QUILLANE" || status=$?
    check_nothing_after_search "the signal"
    [ "$status" = 3 ] || fail "exit status $status, not 3"
    grep -q '3 of 3 items were not typed' "$WORK/stderr.txt" || fail "the untyped items were not listed"
    ;;
logfifo)
    # The question comes before anything is typed; No is its default.
    wait_for 20 has_message_box || fail "no question about the log"
    ok_and_exit_status 3
    names_typed_nowhere
    [ -p "$WORK/dispatchlog.txt" ] || fail "the FIFO was replaced"
    grep -q 'Not a file but a device or a pipe' "$WORK/stderr.txt" || fail "the reason was not given"
    grep -q 'No: nothing was typed' "$WORK/stderr.txt" || fail "the answer was not reported"
    ;;
logcut)
    wait_for 10 bash -c "pgrep -P $QUILLANE -x quillane >/dev/null" || fail "the program did not start"
    QUILLANE_PID=$(pgrep -P "$QUILLANE" -x quillane)
    wait_for 40 has_message_box || fail "no box about the log"
    grep -q "^Picked: ${TYPED[1]}\$" "$CHOOSER_LOG" && fail "the run went on after the failed line"
    ok_and_exit_status 4
    grep -q 'The part of the line that got in, "Ava Samp", could not be cut off again' \
        "$WORK/stderr.txt" || fail "the fragment was not named"
    { for _ in $(seq 204); do printf 'Old Name\r\n'; done; printf 'Ava Samp'; } |
        cmp -s - "$WORK/dispatchlog.txt" || fail "the log does not end in the named fragment"
    # The next run asks first (No is the default) and glues nothing onto it.
    QUILLANE_PID=""
    "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt" &
    QUILLANE=$!
    PIDS+=($QUILLANE)
    wait_for 20 has_message_box || fail "no question about the log"
    ok_and_exit_status 3
    grep -q 'its last line, "Ava Samp", has no line end' "$WORK/stderr.txt" ||
        fail "the unfinished line was not quoted"
    { for _ in $(seq 204); do printf 'Old Name\r\n'; done; printf 'Ava Samp'; } |
        cmp -s - "$WORK/dispatchlog.txt" || fail "the second run changed the log"
    ;;
logclose)
    BOX_TITLE='^Quillane$' # the error box
    QUILLANE_PID=""
    wait_for 10 bash -c "pgrep -P $QUILLANE -x quillane >/dev/null" || fail "the program did not start"
    QUILLANE_PID=$(pgrep -P "$QUILLANE" -x quillane)
    wait_for 60 has_message_box || fail "no box about the log's close"
    grep -q "^Picked: ${TYPED[1]}\$" "$CHOOSER_LOG" || fail "the names were not typed"
    ok_and_exit_status 4
    grep -q 'may be missing from the log' "$WORK/stderr.txt" || fail "the names were not named"
    grep -q "typed but missing from the log: \"${GIVEN[0]}\" \"${GIVEN[1]}\"" "$WORK/stderr.txt" ||
        fail "standard error does not list the names"
    grep -q 'Input/output error' "$WORK/stderr.txt" || fail "the reason was not given"
    ;;
*)
    e2e_check
    if [ "$CASE" = desktop ]; then
        # The items left outlive the program on the clipboard, and the next run,
        # with the viewer's chooser open, types them.
        grep -q '^Saved ' "$WORK/keeper.log" || fail "the clipboard was not handed to the manager"
        [ "$(xclip -o -selection clipboard)" = $'Ava Sample\r\nBen Example' ] ||
            fail "the clipboard does not hold the untyped items"
        : > "$CHOOSER_LOG"
        "$BUILD/quillane_receiver" "$CHOOSER_LOG" "--avatars=$AVATARS" &
        RECEIVER=$!
        PIDS+=($RECEIVER)
        wait_for 10 grep -q '^Ready' "$CHOOSER_LOG" || fail "the chooser did not start"
        focus_window "$(xdotool search --all --sync --onlyvisible --pid "$RECEIVER" --name '^Receiver$' | head -1)"
        "$WORK/quillane" autorun autoclose >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
        QUILLANE=$!
        PIDS+=($QUILLANE)
        CASE=current
        GIVEN=("Ava Sample" "Ben Example")
        TYPED=(ava.sample ben.example)
        hand_over
        check_completed
        [ ! -s "$WORK/stdout.txt" ] || fail "a run that typed everything printed items"
        echo "PASS: the next run typed them"
    fi
    exit 0
    ;;
esac
echo "PASS: $CASE"
