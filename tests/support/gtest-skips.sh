#!/usr/bin/env bash
# Runs a GoogleTest program as one ctest entry and exits 77 (the entry's
# SKIP_RETURN_CODE) when it passed but skipped cases, so ctest reports the
# skip instead of a pass. A failure keeps its own status.
#   gtest-skips.sh COMMAND [ARGS...]
set -uo pipefail
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
"$@" 2>&1 | tee "$OUT"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' "$OUT"; then
    exit 77
fi
exit "$status"
