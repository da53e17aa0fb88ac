#!/usr/bin/python3
"""Compares the workbook reader with xlrd on the same cells of the same file.

    /usr/bin/python3 bench/xlrd-compare.py [BUILD_DIR] [ROWS]

Writes a transactions-like BIFF8 workbook (ROWS rows, 65,536 by default, a
shared string per name and per description) with build/bench/xlsread_bench,
then reads it as the transactions loader does (rows counted on column 1,
then columns 1, 3, 4 and 6 of every row) with build/xlscell and with xlrd
(open_workbook plus cell values; the interpreter's start is not counted),
checks that both give the same values, and prints the times, their ratio
(elapsed and CPU time; best of several runs) and xlscell's peak memory beside
the file's size (measured with GNU time, Debian package "time": the peak
resident size of the run less that of a run on a one-cell workbook).
"""
import os
import subprocess
import sys
import tempfile
import time

import xlrd

COLS = (1, 3, 4, 6)
RUNS = 5


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build")
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 65536
    xlscell = os.path.join(build, "xlscell")
    writer = os.path.join(build, "bench", "xlsread_bench")
    with tempfile.TemporaryDirectory() as tmp:
        results = {}
        for indexed in (True, False):
            path = os.path.join(tmp, "book-%s.xls" % ("indexed" if indexed else "plain"))
            subprocess.run([writer, "--write_workbook=" + path, "--rows=%d" % rows] +
                           ([] if indexed else ["--unindexed"]), check=True)
            results[indexed] = compare(xlscell, path, rows)
        print()
        # Times on a shared machine depend on what else runs.
        print("load average %.2f %.2f %.2f" % os.getloadavg())
        for indexed, (ours, theirs, ours_cpu, theirs_cpu, peak_kb, size) in results.items():
            print("%s sheet, %d rows, %d cells, file %.1f MB:" % (
                "indexed" if indexed else "unindexed", rows, rows * len(COLS), size / 1e6))
            print("  elapsed: xlscell %.1f ms, xlrd %.1f ms: %.1f times faster" % (
                ours * 1000, theirs * 1000, theirs / ours))
            print("  CPU:     xlscell %.1f ms, xlrd %.1f ms: %.1f times faster" % (
                ours_cpu * 1000, theirs_cpu * 1000, theirs_cpu / ours_cpu))
            if peak_kb:
                print("  xlscell peak memory above start-up %.1f MB (%.2f times the file)" % (
                    peak_kb / 1024, peak_kb * 1024 / size))


def compare(xlscell, path, rows):
    size = os.path.getsize(path)
    args = [xlscell, path, "0", "--cols", ",".join(map(str, COLS)), "--count-rows", "1"]
    # The values, to check against xlrd's.
    output = subprocess.run(args, check=True, capture_output=True).stdout
    # Timed: the same lookups, only their count printed, as xlrd's side
    # formats nothing either.
    ours = ours_cpu = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        child = subprocess.Popen(args + ["--quiet"], stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        ours = min(ours, time.perf_counter() - start)
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError("xlscell failed")
        ours_cpu = min(ours_cpu, usage.ru_utime + usage.ru_stime)
    # Peak memory through GNU time: a child forked from this interpreter
    # would count the interpreter's memory too.
    peak_kb = 0
    if os.path.exists("/usr/bin/time"):
        def peak(command):
            timed = subprocess.run(["/usr/bin/time", "-f", "%M"] + command,
                                   check=True, capture_output=True, text=True)
            return int(timed.stderr.strip().splitlines()[-1])
        # The program's own start-up (libraries, stack) is not the workbook's.
        tiny = os.path.join(os.path.dirname(path), "tiny.xls")
        if not os.path.exists(tiny):
            subprocess.run([os.path.join(os.path.dirname(xlscell), "bench", "xlsread_bench"),
                            "--write_workbook=" + tiny, "--rows=1"], check=True)
        baseline = min(peak([xlscell, tiny, "0", "0", "0"]) for _ in range(3))
        peak_kb = min(peak(args + ["--quiet"]) for _ in range(3)) - baseline

    theirs = theirs_cpu = float("inf")
    values = None
    for _ in range(max(2, RUNS // 2)):
        start = time.perf_counter()
        start_cpu = time.process_time()
        book = xlrd.open_workbook(path)
        sheet = book.sheet_by_index(0)
        values = [[sheet.cell_value(r, c) for c in COLS] for r in range(sheet.nrows)]
        theirs = min(theirs, time.perf_counter() - start)
        theirs_cpu = min(theirs_cpu, time.process_time() - start_cpu)
        book.release_resources()

    # Both must have read the same values.
    lines = output.decode("utf-8").splitlines()
    assert len(lines) == rows * len(COLS), len(lines)
    for i, line in enumerate(lines):
        parts = line.split(" ", 3)
        expected = values[i // len(COLS)][i % len(COLS)]
        got = float(parts[3]) if parts[2] == "number" else parts[3]
        assert got == expected, (line, expected)
    return ours, theirs, ours_cpu, theirs_cpu, peak_kb, size


if __name__ == "__main__":
    main()
