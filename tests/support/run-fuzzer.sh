#!/usr/bin/env bash
# Builds one libFuzzer target with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer) in the fuzz build directory beside BUILD_DIR,
# shared by every fuzz target, and runs it on a scratch copy of the fixtures.
# Fails on any crash, sanitizer report, timeout or broken invariant; a failing
# input is left in that build directory. The seed and the starting corpus are
# fixed, so a run tries the same inputs in the same order every time, and with
# RUNS it stops after that many (a slower machine may stop earlier, at
# SECONDS): it cannot fail by chance, and a failure found once is found again.
# FUZZ_SEED picks another sequence, FUZZ_RUNS another count, for a search by hand.
#   run-fuzzer.sh BUILD_DIR TARGET "WHAT IT FUZZES" SECONDS FIXTURE_DIR EXTENSION [RUNS]
# FIXTURE_DIR/*.EXTENSION and FIXTURE_DIR/fuzz/* seed the corpus.
set -euo pipefail
BUILD=$(cd "${1:?usage: run-fuzzer.sh BUILD_DIR TARGET WHAT SECONDS FIXTURE_DIR EXTENSION}" && pwd)
TARGET=$2
WHAT=$3
SECONDS_TO_RUN=$4
FIXTURES=$5
EXTENSION=$6
RUNS=${FUZZ_RUNS:-${7:--1}}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FUZZ_BUILD="$(dirname "$BUILD")/build-fuzz"

if [ ! -f "$FUZZ_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLANE_FUZZ=ON >/dev/null
fi
cmake --build "$FUZZ_BUILD" --target "$TARGET" -j"$(nproc)"

# The corpus grows in a scratch copy; the committed fixtures stay as they are.
CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT
cp "$FIXTURES"/*."$EXTENSION" "$CORPUS"/
if [ -d "$FIXTURES/fuzz" ]; then
    cp "$FIXTURES"/fuzz/* "$CORPUS"/
fi

echo "Fuzzing the $WHAT for ${SECONDS_TO_RUN}s"
LOG="$FUZZ_BUILD/$TARGET.log"
cd "$FUZZ_BUILD"
# Leak checking is off: LeakSanitizer cannot run where ptrace is refused, as
# in many containers.
if "./$TARGET" -seed="${FUZZ_SEED:-1}" -runs="$RUNS" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD/$TARGET-" \
    "$CORPUS" >"$LOG" 2>&1; then
    grep -E '^(Done|stat::)' "$LOG" || tail -n 5 "$LOG"
else
    echo "The $WHAT's fuzzer failed; its log ($LOG) ends:"
    tail -n 80 "$LOG"
    exit 1
fi
