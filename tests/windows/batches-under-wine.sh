#!/usr/bin/env bash
# quillane-batches.exe on the transactions fixture gives the same lines as on
# Linux (with the Windows line ends of a text-mode console program).
# batches-under-wine.sh FIXTURES COMMAND...
set -euo pipefail
FIXTURES=$1
shift
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
"$@" "$FIXTURES/transactions.xls" --log "$FIXTURES/transactions-log.txt" --batch-size 20 >"$OUT"
if ! grep -q $'\r$' "$OUT"; then
    echo "expected CR LF line ends" >&2
    exit 1
fi
tr -d '\r' <"$OUT" | diff -u "$FIXTURES/transactions.expected.txt" -
