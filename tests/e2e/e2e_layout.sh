#!/usr/bin/env bash
# End to end with a non-Latin keyboard group active: the X server gets a
# "us,ru" map with the Russian group locked, build/quillane types two names
# into the receiver window, and the receiver records the keysym that the X
# server delivers for every key press (not Qt's reading, which falls back to
# Latin letters for shortcuts). Every paste must arrive as "v" with Control,
# and Enter, Tab and Shift+Tab as themselves, all in the Russian group.
#   e2e_layout.sh BUILD_DIR
# Needs DISPLAY (scripts/test starts Xvfb with openbox); exits 77 (skipped)
# without. The layout of the shared X server is put back at the end.
set -euo pipefail
BUILD=$1
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
export QT_QPA_PLATFORM=xcb

# Locks keyboard group N (0 is the first) when given; prints the group that
# is active. Through Xlib, since no packaged tool locks a group.
xkb_group() {
    python3 - "$@" <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
USE_CORE_KBD = 0x100
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")
if len(sys.argv) > 1:
    x11.XkbLockGroup(display, USE_CORE_KBD, int(sys.argv[1]))
    x11.XSync(display, 0)
state = ctypes.create_string_buffer(32)  # XkbStateRec; its first byte is the group
if x11.XkbGetState(display, USE_CORE_KBD, state) != 0:
    sys.exit("cannot read the keyboard state")
print(state.raw[0])
x11.XCloseDisplay(display)
EOF
}

query() { setxkbmap -query | sed -n "s/^$1: *//p"; }
RULES=$(query rules); MODEL=$(query model); LAYOUT=$(query layout)
VARIANT=$(query variant); OPTIONS=$(query options)

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e-basics.sh"
e2e_undo() {
    setxkbmap -rules "$RULES" -model "$MODEL" -layout "$LAYOUT" -variant "$VARIANT" \
        -option "" ${OPTIONS:+-option "$OPTIONS"} || echo "could not restore the layout"
    xkb_group 0 >/dev/null || true
}
e2e_dump() {
    echo "--- keysyms the receiver got"; cat "$WORK/keysyms.log" 2>/dev/null || true
    echo "--- receiver log"; cat "$WORK/receiver.log" 2>/dev/null || true
    echo "--- dispatchlog.txt"; od -c "$WORK/dispatchlog.txt" 2>/dev/null || true
}

setxkbmap -layout us,ru -variant , -option "" || fail "setxkbmap cannot load us,ru"
[ "$(xkb_group 1)" = 1 ] || fail "the Russian group could not be locked"

cp "$BUILD/quillane" "$WORK/quillane"
# A run lock of this test's own (see e2e_invite.sh).
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[Main]\r\nUpdates=no\r\n[Macro]\r\nSearch Delay=1\r\nPlay Sound=no\r\nOld Viewer=no\r\n' \
    > "$WORK/quillane.ini"

"$BUILD/quillane_receiver" "$WORK/receiver.log" "--keysyms=$WORK/keysyms.log" &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$WORK/receiver.log" || fail "receiver did not start"
RECEIVER_WIN=$(xdotool search --all --sync --onlyvisible --pid "${PIDS[0]}" --name '^Receiver$' | head -1)
focus_window "$RECEIVER_WIN"

# In the foreground of its own job (-quiet), so the pid is this xclip's,
# not the newest one on the machine; ready once the clipboard holds the text.
printf '%s' 'Ava Sample, Ben Example' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]' _ 'Ava Sample, Ben Example' ||
    fail "xclip did not take the clipboard"

"$WORK/quillane" autorun autoclose &
QUILLANE=$!
PIDS+=($QUILLANE)
if [ "$TILING" = 1 ]; then
    # Not minimized: the user clicks into the receiver once the program waits.
    wait_for 20 bash -c '[ -n "$(xdotool search --all --pid "$1" --name "Quillane 2\.1 - Macro by Orrinwell$")" ]' _ "$QUILLANE" ||
        fail "no main window"
    sleep 3
    focus_window "$RECEIVER_WIN"
fi
wait_for 60 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not close by itself"
wait "$QUILLANE" || fail "quillane exited with an error"

[ "$(xkb_group)" = 1 ] || fail "the run changed the keyboard group"

# Per name: Ctrl+V, the search Enter, Tab and Enter to pick, three Shift+Tab.
expected=""
for _ in 1 2; do
    expected+=$'Control_L state=none\nv state=Control\nReturn state=none\n'
    expected+=$'Tab state=none\nReturn state=none\n'
    for _ in 1 2 3; do expected+=$'Shift_L state=none\nISO_Left_Tab state=Shift\n'; done
done
actual=$(sed 's/ group=.*//' "$WORK/keysyms.log")
[ "$actual" = "${expected%$'\n'}" ] || {
    echo "--- expected"; printf '%s' "$expected"; fail "unexpected keysyms"; }
grep -v -q ' group=2 ' "$WORK/keysyms.log" && fail "a key arrived outside the Russian group"
grep -q '^Search: ava.sample$' "$WORK/receiver.log" || fail "the first paste did not arrive"
grep -q '^Search: ben.example$' "$WORK/receiver.log" || fail "the second paste did not arrive"
[ "$(cat "$WORK/dispatchlog.txt")" = $'Ava Sample\r\nBen Example\r' ] || fail "log content"
echo "PASS: layout"
