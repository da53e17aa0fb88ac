#!/usr/bin/env bash
# End to end on a real X server: build/quillane types names into a receiver
# window that stands in for the viewer's Person Chooser.
#   e2e_invite.sh BUILD_DIR CASE     CASE: current | old | cancel | focus | close | logfull |
#                                             nohandover | desktop
# (the cases and their checks: tests/support/e2e-invite-common.sh, shared with
# the Windows run under Wine).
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

if [ "$CASE" = focus ]; then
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

if [ "$CASE" = logfull ]; then
    write_prefilled_log
    (ulimit -f 2 && exec "$WORK/quillane" autorun autoclose 2>"$WORK/stderr.txt") &
else
    "$WORK/quillane" autorun autoclose >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
fi
QUILLANE=$!
PIDS+=($QUILLANE)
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
