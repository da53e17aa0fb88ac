#!/usr/bin/env bash
# Starts a desktop headless, runs a command in it, and takes the desktop down:
#   desktop-session.sh DESKTOP COMMAND [ARGS...]
#   DESKTOP: openbox | i3 (each on its own Xvfb), sway (headless, with
#            Xwayland), mutter (headless, virtual monitor), kwin (virtual)
# The command gets DISPLAY (and XAUTHORITY where the desktop sets one) of
# the X server the desktop offers, and QUILLANE_DESKTOP=DESKTOP; SWAYSOCK too
# on sway. Its exit status is the script's. A desktop that does not come up
# is a failure with the reason, never a skip.
#
# The Wayland desktops want a D-Bus session and a runtime folder of their
# own, and sway refuses to run as root: under root the whole session runs as
# "nobody", with a fresh HOME and XDG_RUNTIME_DIR.
set -euo pipefail
DESKTOP=$1
shift

if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u XAUTHORITY -u DISPLAY -u WAYLAND_DISPLAY "$0" "$DESKTOP" "$@"
fi

SESSION=$(mktemp -d)
chmod 700 "$SESSION"
export HOME="$SESSION/home" XDG_RUNTIME_DIR="$SESSION/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DISPLAY XAUTHORITY SWAYSOCK I3SOCK
LOG="$SESSION/desktop.log"
ENV_FILE="$SESSION/env"
PIDS=()
cleanup() {
    # Each server was started in a process group of its own.
    local pid
    for pid in "${PIDS[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$pid" 2>/dev/null || true
    done
    rm -rf "$SESSION"
}
trap cleanup EXIT
fail() {
    echo "FAIL: the $DESKTOP desktop: $*" >&2
    echo "--- its output" >&2
    tail -n 40 "$LOG" >&2 || true
    exit 1
}
# started COMMAND...: runs it in the background in its own process group.
started() {
    setsid "$@" >>"$LOG" 2>&1 </dev/null &
    PIDS+=($!)
}
wait_for() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}
alive() { kill -0 "${PIDS[-1]}" 2>/dev/null; }
# What the command in the session must see, written by a hook the desktop
# starts, so it is the desktop's own view.
ENV_HOOK="echo DISPLAY=\"\$DISPLAY\" XAUTHORITY=\"\${XAUTHORITY:-}\" SWAYSOCK=\"\${SWAYSOCK:-}\" >'$ENV_FILE.tmp' && mv '$ENV_FILE.tmp' '$ENV_FILE'"

start_xvfb() {
    local fifo="$SESSION/displayfd" number=""
    mkfifo "$fifo"
    # Opening the FIFO blocks until it is read: in the background job.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >>"$LOG" 2>&1 \
        </dev/null &
    PIDS+=($!)
    read -r -t 30 number <"$fifo" || true
    [ -n "$number" ] || fail "Xvfb did not start"
    echo "DISPLAY=:$number XAUTHORITY= SWAYSOCK=" >"$ENV_FILE"
    export DISPLAY=":$number"
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

printf '#!/bin/sh\n%s\nexec sleep 100000\n' "$ENV_HOOK" >"$SESSION/hook.sh"
chmod +x "$SESSION/hook.sh"

case "$DESKTOP" in
openbox)
    start_xvfb
    started openbox
    wait_for 20 wm_ready || fail "openbox did not start"
    ;;
i3)
    start_xvfb
    # No bar, no start-up programs; windows that ask to be active get the focus.
    printf '%s\n' '# i3 config file (v4)' 'font pango:monospace 8' \
        'focus_on_window_activation focus' >"$SESSION/i3.config"
    started i3 -c "$SESSION/i3.config"
    wait_for 20 wm_ready || fail "i3 did not start"
    ;;
sway)
    # Xwayland from the start, so the hook sees the display ready.
    printf '%s\n' 'xwayland force' "exec sh -c '$ENV_HOOK'" >"$SESSION/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        started dbus-run-session -- sway -c "$SESSION/sway.config"
    wait_for 30 test -s "$ENV_FILE" || fail "sway did not start"
    ;;
mutter)
    started dbus-run-session -- mutter --headless --wayland --virtual-monitor 1280x1024 \
        -- "$SESSION/hook.sh"
    wait_for 30 test -s "$ENV_FILE" || fail "mutter did not start"
    ;;
kwin)
    # The packaged binary carries a file capability that a container may
    # refuse ("Operation not permitted"); a plain copy of it starts.
    mkdir -p "$SESSION/bin"
    cp /usr/bin/kwin_wayland "$SESSION/bin/kwin_wayland"
    started dbus-run-session -- "$SESSION/bin/kwin_wayland" --virtual --xwayland \
        --width 1280 --height 1024 --exit-with-session "$SESSION/hook.sh"
    wait_for 30 test -s "$ENV_FILE" || fail "kwin did not start"
    ;;
*)
    fail "unknown desktop (openbox, i3, sway, mutter or kwin)"
    ;;
esac
alive || fail "it exited at once"

set -a
# shellcheck disable=SC1090
. "$ENV_FILE"
set +a
[ -n "$XAUTHORITY" ] || unset XAUTHORITY
[ -n "$SWAYSOCK" ] || unset SWAYSOCK
[ -n "$DISPLAY" ] || fail "it offers no X display"
# Xwayland may still be starting: the X server must answer before the tests.
wait_for 30 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 ||
    fail "its X server $DISPLAY does not answer"
wait_for 20 wm_ready || fail "no X11 window manager on $DISPLAY"
export QUILLANE_DESKTOP="$DESKTOP"
status=0
"$@" || status=$?
exit "$status"
