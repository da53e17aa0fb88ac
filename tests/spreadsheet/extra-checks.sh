#!/usr/bin/env bash
# Fuzzes the CSV parser for about half a minute: builds the libFuzzer target
# with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in the fuzz build
# directory beside $1 (shared with the workbook reader's fuzzing) and runs it
# on the CSV fixtures. Fails on any crash, sanitizer report, timeout, or a
# broken invariant (see csvfuzz.cpp). A failing input is left in that build
# directory: add it, small, to tests/spreadsheet/fixtures/fuzz/.
set -euo pipefail
BUILD=$(cd "${1:?usage: extra-checks.sh BUILD_DIR}" && pwd)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FUZZ_BUILD="$(dirname "$BUILD")/build-fuzz"
SECONDS_TO_RUN=${CSV_FUZZ_SECONDS:-30}

if [ ! -f "$FUZZ_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLANE_FUZZ=ON >/dev/null
fi
cmake --build "$FUZZ_BUILD" --target csvfuzz -j"$(nproc)"

# The corpus grows in a scratch copy; the committed fixtures stay as they are.
CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT
cp "$ROOT"/tests/spreadsheet/fixtures/*.csv "$CORPUS"/
if [ -d "$ROOT/tests/spreadsheet/fixtures/fuzz" ]; then
    cp "$ROOT"/tests/spreadsheet/fixtures/fuzz/* "$CORPUS"/
fi

echo "Fuzzing the CSV parser for ${SECONDS_TO_RUN}s"
LOG="$FUZZ_BUILD/csvfuzz.log"
cd "$FUZZ_BUILD"
# Leak checking is off: LeakSanitizer cannot run where ptrace is refused, as
# in many containers.
if ./csvfuzz -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD/csvfuzz-" \
    "$CORPUS" >"$LOG" 2>&1; then
    grep -E '^(Done|stat::)' "$LOG" || tail -n 5 "$LOG"
else
    echo "The CSV parser's fuzzer failed; its log ($LOG) ends:"
    tail -n 80 "$LOG"
    exit 1
fi
