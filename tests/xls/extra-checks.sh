#!/usr/bin/env bash
# Fuzzes the workbook reader for about a minute, seeded with the fixtures
# (tests/xls/fixtures/*.xls and fixtures/fuzz/*). Fails on any crash,
# sanitizer report, timeout, or a lookup where the index and the walk differ.
# Add a failing input, small, to tests/xls/fixtures/fuzz/ as a regression
# fixture (equivalence_test.cpp reads every file there).
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$HERE/../support/run-fuzzer.sh" "${1:?usage: extra-checks.sh BUILD_DIR}" xlsfuzz \
    "workbook reader" "${XLS_FUZZ_SECONDS:-60}" "$HERE/fixtures" xls
