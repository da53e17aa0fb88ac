#!/usr/bin/env bash
# Peak memory of quillane-batches on large text files beside their sizes: a
# file of nothing but line ends, a file of transaction rows, the rows as
# UTF-16, and one field the size of the file. Measured with GNU time (Debian package "time"); the tool holds one
# copy of a text file, so each peak should be close to the file's size.
#   bench/csv-memory.sh [BUILD_DIR] [MIB]     (60 MiB files by default)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
MIB=${2:-60}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 - "$WORK" "$MIB" <<'PY'
import sys
work, size = sys.argv[1], int(sys.argv[2]) << 20
row = "d,Object Sale,x,,150,r,Buyer\n"
open(f"{work}/newlines.csv", "wb").write(b"\n" * size)
open(f"{work}/rows.csv", "wb").write((row * (size // len(row))).encode())
open(f"{work}/rows-utf16.txt", "wb").write(
    b"\xff\xfe" + (row.replace(",", "\t") * (size // len(row) // 2)).encode("utf-16-le"))
open(f"{work}/one-field.csv", "wb").write(b"\"" + b"\xe9" * size + b"\"\n")
PY
printf '%-16s %10s %10s\n' file "size KiB" "peak KiB"
for file in newlines.csv rows.csv rows-utf16.txt one-field.csv; do
    # A file of line ends holds no transactions: its status is 1, as it should be.
    /usr/bin/time -f '%M' -o "$WORK/peak" "$BUILD/quillane-batches" "$WORK/$file" \
        --log "$WORK/none" --batch-size 100 >/dev/null 2>&1 || true
    peak=$(tail -n 1 "$WORK/peak")
    printf '%-16s %10s %10s\n' "$file" "$(( $(stat -c %s "$WORK/$file") / 1024 ))" "$peak"
done
