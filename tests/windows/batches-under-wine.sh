#!/usr/bin/env bash
# quillane-batches.exe on the transactions fixture gives the same lines as on
# Linux (with the Windows line ends of a text-mode console program). Text on
# Windows is in the ANSI code page (1252 here), where Linux uses UTF-8: the
# log and the expected lines are converted, as a Windows user's log is
# written by the Windows program itself.
# batches-under-wine.sh FIXTURES COMMAND...
set -euo pipefail
FIXTURES=$1
shift
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT=$WORK/out.txt
iconv -f UTF-8 -t CP1252 "$FIXTURES/transactions-log.txt" >"$WORK/log.txt"
iconv -f UTF-8 -t CP1252 "$FIXTURES/transactions.expected.txt" >"$WORK/expected.txt"
"$@" "$FIXTURES/transactions.xls" --log "$WORK/log.txt" --batch-size 20 >"$OUT"
if ! grep -q $'\r$' "$OUT"; then
    echo "expected CR LF line ends" >&2
    exit 1
fi
tr -d '\r' <"$OUT" | diff -u "$WORK/expected.txt" -
