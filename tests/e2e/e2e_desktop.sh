#!/usr/bin/env bash
# Every end-to-end case on the desktop that tests/support/desktop-session.sh
# started (QUILLANE_DESKTOP): each invite case, then the keyboard-layout one;
# on tiling desktops also the run that nobody hands the keyboard to. Runs them
# all, prints each one's result and time, fails when any failed.
#   e2e_desktop.sh BUILD_DIR
set -uo pipefail
BUILD=$1
HERE=$(dirname "${BASH_SOURCE[0]}")
[ -n "${QUILLANE_DESKTOP:-}" ] || { echo "FAIL: not inside desktop-session.sh"; exit 1; }
cases=(current old cancel focus close)
case "$QUILLANE_DESKTOP" in i3 | sway) cases+=(nohandover) ;; esac
failed=()
run() {
    local name=$1 start status=0
    shift
    start=$(date +%s)
    "$@" >"$OUT" 2>&1 || status=$?
    echo "== $QUILLANE_DESKTOP $name: $([ "$status" = 0 ] && echo passed || echo "FAILED ($status)") in $(($(date +%s) - start)) s"
    if [ "$status" != 0 ]; then
        sed 's/^/   /' "$OUT"
        failed+=("$name")
    fi
}
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
for c in "${cases[@]}"; do run "$c" "$HERE/e2e_invite.sh" "$BUILD" "$c"; done
if [ "$QUILLANE_DESKTOP" = kwin ]; then
    # KWin owns the keyboard state of its Xwayland and puts the first group
    # back whenever the focus moves, so the locked group cannot be set up.
    echo "== kwin layout: not run: the desktop resets the X server's keyboard group"
else
    run layout "$HERE/e2e_layout.sh" "$BUILD"
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL on $QUILLANE_DESKTOP: ${failed[*]}"
    exit 1
fi
echo "PASS: every case on $QUILLANE_DESKTOP"
