#!/usr/bin/env bash
# End to end under Wine: quillane.exe types names into chooser_win.exe, a
# Win32 window that stands in for the viewer's Person Chooser, and must do so
# with the same keys and log as the Linux program: the cases and their checks
# are those of tests/support/e2e-invite-common.sh.
#   e2e_invite_win.sh CASE QUILLANE_EXE CHOOSER_EXE EMULATOR...
#     CASE: current | old | cancel | focus | close | desktop | twicelate
#     twicelate (Windows only): a second program starts while the first one
#            types; it refuses in a box that takes neither the keyboard nor
#            the first run's place, the first types every name
# Needs DISPLAY (scripts/test starts Xvfb with openbox and one wineserver for
# the run); exits 77 (skipped) without.
set -euo pipefail
CASE=$1
QUILLANE_EXE=$2
CHOOSER_EXE=$3
shift 3
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e-invite-common.sh"

# A Linux path as the Windows programs see it (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Settings and log live beside the executable: give this run its own copy.
cp "$QUILLANE_EXE" "$WORK/quillane.exe"
e2e_start

# The chooser puts the names on the Windows clipboard before it reports "Ready".
printf '%s' "$NAMES" > "$WORK/names.txt"
CHOOSER_ARGS=("$(winpath "$CHOOSER_LOG")" "--clipboard=$(winpath "$WORK/names.txt")"
    "--avatars=$(winpath "$AVATARS")")
[ "$CASE" = old ] && CHOOSER_ARGS+=(old)
"$@" "$CHOOSER_EXE" "${CHOOSER_ARGS[@]}" >"$WORK/chooser.out" 2>&1 &
CHOOSER=$!
PIDS+=($CHOOSER)
wait_for 30 grep -q '^Ready' "$CHOOSER_LOG" 2>/dev/null || {
    cat "$WORK/chooser.out"; fail "the chooser did not start"; }
CHOOSER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$CHOOSER" --name '^Receiver$' | head -1)
xdotool windowactivate --sync "$CHOOSER_WIN"
if [ "$CASE" = desktop ]; then
    # Only the names on the clipboard stay: no program's window is open.
    close_window "$CHOOSER_WIN"
    wait_for 10 bash -c "! kill -0 $CHOOSER 2>/dev/null" || fail "the chooser did not close"
    CHOOSER_WIN=""
fi

if [ "$CASE" = focus ]; then
    # A second chooser stands for any other window (a chat line, a browser).
    "$@" "$CHOOSER_EXE" "$(winpath "$OTHER_LOG")" >"$WORK/other.out" 2>&1 &
    OTHER=$!
    PIDS+=($OTHER)
    wait_for 30 grep -q '^Ready' "$OTHER_LOG" 2>/dev/null || fail "second chooser did not start"
    OTHER_WIN=$(xdotool search --all --sync --onlyvisible --pid "$OTHER" --name '^Receiver$' | head -1)
    xdotool windowactivate --sync "$CHOOSER_WIN"
fi

# Wine plays sounds through ALSA in the program's own process.
ALSA_CONFIG_PATH="$WORK/asound.conf" "$@" "$WORK/quillane.exe" autorun autoclose >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
QUILLANE=$!
PIDS+=($QUILLANE)
if [ "$CASE" != twicelate ]; then
    e2e_check
    exit 0
fi

# The second one while the first waits for its first search.
wait_for 40 grep -q "^Search: ${TYPED[0]}\$" "$CHOOSER_LOG" || fail "the first program did not type"
"$@" "$WORK/quillane.exe" autorun autoclose >"$WORK/stdout2.txt" 2>"$WORK/stderr2.txt" &
SECOND=$!
PIDS+=($SECOND)
FIRST=$QUILLANE
QUILLANE=$SECOND
wait_for 30 has_message_box || fail "the second program did not say another was typing"
QUILLANE=$FIRST
check_completed
QUILLANE=$SECOND
status=0
box=$(message_box)
eval "$(xdotool getwindowgeometry --shell "$box")"
screenshot box
# The box's only button, at the middle of its bottom; a click, since the
# keyboard stays with the chooser.
xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 22)) click 1
wait_for 10 bash -c "! kill -0 $SECOND 2>/dev/null" || fail "the second program did not close after OK"
wait "$SECOND" || status=$?
[ "$status" = 3 ] || fail "exit status $status, not 3"
tr -d '\r' < "$WORK/stderr2.txt" | grep -q 'Another Quillane is typing names right now: wait for it to finish.' ||
    fail "the refusal was not on standard error"
echo "PASS: $CASE"
