#!/usr/bin/env bash
# quillane-batches.exe on the transactions fixture gives the same lines as on
# Linux (with the Windows line ends of a text-mode console program), also when
# the workbook and the log have names outside the ANSI code page (Cyrillic and
# CJK letters). Text on Windows is in the ANSI code page (1252 here), where
# Linux uses UTF-8: the log and the expected lines are converted, as a Windows
# user's log is written by the Windows program itself.
# batches-under-wine.sh FIXTURES COMMAND...
set -euo pipefail
# Wine reads the names it is given in the locale's character set: UTF-8, as
# they are written here, also where no locale is set (ASCII, on a minimal
# system, where Wine drops every letter's top bit).
export LC_ALL=C.UTF-8
FIXTURES=$1
shift
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
iconv -f UTF-8 -t CP1252 "$FIXTURES/transactions.expected.txt" >"$WORK/expected.txt"
iconv -f UTF-8 -t CP1252 "$FIXTURES/transactions-log.txt" >"$WORK/log.txt"
mkdir "$WORK/Данные"
cp "$FIXTURES/transactions.xls" "$WORK/Данные/покупки 購入.xls"
cp "$WORK/log.txt" "$WORK/Данные/日志.txt"
check() { # WORKBOOK LOG
    local out=$WORK/out.txt
    "$@" --batch-size 20 >"$out" 2>"$WORK/err.txt" || { cat "$WORK/err.txt" >&2; return 1; }
    if ! grep -q $'\r$' "$out"; then
        echo "expected CR LF line ends" >&2
        return 1
    fi
    tr -d '\r' <"$out" | diff -u "$WORK/expected.txt" -
}
check "$@" "$FIXTURES/transactions.xls" --log "$WORK/log.txt"
check "$@" "$WORK/Данные/покупки 購入.xls" --log "$WORK/Данные/日志.txt"
