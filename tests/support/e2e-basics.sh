# What every end-to-end script needs (sourced, not run): a scratch folder
# $WORK, removed at the end together with every process in PIDS, fail and
# wait_for, and what is known of the desktop (e2e-desktop.sh). A script
# names what fail shows after its line in e2e_dump, and what else the end
# undoes (after the processes are gone) in e2e_undo.

WORK=$(mktemp -d)
PIDS=()
e2e_cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    if declare -F e2e_undo >/dev/null; then e2e_undo || true; fi
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT
fail() {
    echo "FAIL: $*"
    if declare -F e2e_dump >/dev/null; then e2e_dump || true; fi
    exit 1
}
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

. "$(dirname "${BASH_SOURCE[0]}")/e2e-desktop.sh"
