#!/usr/bin/env bash
# Fuzzes the CSV parser: a fixed sequence of 6000 inputs, about 20 seconds,
# at most half a minute. Fails on any crash, sanitizer report, timeout, or a
# broken invariant (see csvfuzz.cpp). Add a failing input, small, to
# tests/spreadsheet/fixtures/fuzz/ as a regression fixture.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$HERE/../support/run-fuzzer.sh" "${1:?usage: extra-checks.sh BUILD_DIR}" csvfuzz \
    "CSV parser" "${CSV_FUZZ_SECONDS:-30}" "$HERE/fixtures" csv 6000
