#!/usr/bin/python3
"""Differential test of the workbook reader against xlrd.

    /usr/bin/python3 tests/xls/xlrd-diff.py path/to/xlscell [seed]

For workbooks made now (xlwt, and biffgen.py with INDEX/DBCELL sheets in
BIFF8 and BIFF5) and a list of committed fixtures, every cell that xlrd reads
as a number or text must come out of xlscell with the same value, and every
cell xlrd finds empty or blank must be "none". The reader's documented
differences: boolean and error constants (BOOLERR) are not found, a
formula's cached boolean or error comes out as text, and a LABEL whose text
goes on in CONTINUE records is read whole, where xlrd keeps only the part in
the LABEL record (the whole texts are checked in xlsfixtures_test.cpp).
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

import xlrd
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import biffgen as B  # noqa: E402

# Committed fixtures where xlrd and the reader must agree cell for cell.
FIXTURES = ["xlwt-basic.xls", "xlwt-bigsst.xls", "npm-biff8.xls", "npm-biff5.xls",
            "hand-indexed8.xls", "hand-sst.xls", "hand-book5.xls",
            "hand-mini.xls", "hand-both.xls", "hand-onesheet.xls",
            "hand-dbcell-missing.xls", "hand-row-missing.xls", "gnumeric-biff8.xls",
            "gnumeric-biff7.xls", "real-formulas.xls", "real-book8.xls", "real-book-upper.xls",
            "real-index.xls", "gnumeric-longlabel7.xls", "hand-longlabel5.xls",
            "hand-longlabel8.xls"]

# The cells (sheet, row, col) of LABELs continued in CONTINUE records, by
# fixture: there xlrd's text must be a shorter start of ours.
CONTINUED_LABELS = {"gnumeric-longlabel7.xls": {(0, 5, 2)},
                    "hand-longlabel5.xls": {(0, 0, 0)},
                    "hand-longlabel8.xls": {(0, 0, 0), (0, 1, 0)}}

ERROR_TEXT = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!",
              0x1D: "#NAME?", 0x24: "#NUM!", 0x2A: "#N/A"}


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_ours(xlscell, path, sheet, rows, cols):
    result = subprocess.run([xlscell, path, str(sheet), "--cols", "0-%d" % (cols - 1),
                             "--rows", "0-%d" % (rows - 1)], capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("xlscell failed on %s sheet %d: %s" % (
            path, sheet, result.stderr.decode("utf-8", "replace")))
    cells = {}
    for line in result.stdout.decode("utf-8").split("\n"):
        if not line:
            continue
        parts = line.split(" ", 3)
        row, col, kind = int(parts[0]), int(parts[1]), parts[2]
        value = parts[3] if len(parts) > 3 else ""
        if kind == "number":
            value = float(value)
        elif kind == "text":
            value = unescape(value)
        cells[(row, col)] = (kind, value)
    return cells


def compare(xlscell, path, encoding_override=None):
    """Returns a list of differences for one workbook."""
    book = xlrd.open_workbook(path, encoding_override=encoding_override)
    problems = []
    checked = 0
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        rows, cols = sheet.nrows + 1, sheet.ncols + 1
        ours = read_ours(xlscell, path, index, rows, cols)
        for r in range(rows):
            for c in range(cols):
                kind, value = ours[(r, c)]
                if r < sheet.nrows and c < sheet.ncols:
                    ctype = sheet.cell_type(r, c)
                    expected = sheet.cell_value(r, c)
                else:
                    ctype, expected = xlrd.XL_CELL_EMPTY, ""
                ok = True
                if ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    ok = kind == "number" and value == expected
                elif ctype == xlrd.XL_CELL_TEXT:
                    ok = kind == "text" and value == expected
                    if (index, r, c) in CONTINUED_LABELS.get(os.path.basename(path), ()):
                        ok = kind == "text" and value.startswith(expected) and len(value) > len(expected)
                elif ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    ok = kind == "none"
                elif ctype == xlrd.XL_CELL_BOOLEAN:
                    ok = kind == "none" or (kind == "text" and value == ("TRUE" if expected else "FALSE"))
                elif ctype == xlrd.XL_CELL_ERROR:
                    ok = kind == "none" or (kind == "text" and value == ERROR_TEXT.get(expected, "#???"))
                checked += 1
                if not ok:
                    problems.append("%s sheet %d row %d col %d: xlrd %r %r, ours %s %r" % (
                        os.path.basename(path), index, r, c, ctype, expected, kind, value))
    return problems, checked


# ---------------------------------------------------------------- workbooks

def random_text(rng, long_ok=True):
    pools = ["abcdefghij KLMNOP", "Grüße café ñ Øst", "Привет мир", "日本語のテキスト",
             "ΑΒΓ αβγ", "tab\there", "line\nbreak", "back\\slash"]
    text = "".join(rng.choice(rng.choice(pools)) for _ in range(rng.randint(0, 12)))
    if long_ok and rng.random() < 0.03:
        text += rng.choice(pools) * rng.randint(300, 1500)
    if long_ok and rng.random() < 0.05:
        # A surrogate pair, in shared strings only: xlrd counts a STRING
        # record's characters in code points, not in UTF-16 units.
        text += "\U0001F600"
    return text


def xlwt_book(rng, path, rows):
    wb = xlwt.Workbook(encoding="utf-8")
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for s in range(rng.randint(1, 3)):
        ws = wb.add_sheet("S%d" % s)
        for r in range(rows):
            for c in range(rng.randint(0, 8)):
                if rng.random() < 0.3:
                    continue
                kind = rng.random()
                if kind < 0.25:
                    ws.write(r, c, rng.randint(-10 ** 6, 10 ** 6))
                elif kind < 0.45:
                    ws.write(r, c, rng.uniform(-1e6, 1e6))
                elif kind < 0.5:
                    ws.write(r, c, rng.choice([0.1, 1e-300, 1e300, -0.0, 2 ** 53, 12.5]))
                elif kind < 0.55:
                    ws.write(r, c, rng.uniform(30000, 50000), date)
                elif kind < 0.6:
                    ws.write(r, c, rng.random() < 0.5)
                else:
                    ws.write(r, c, random_text(rng))
    wb.save(path)


def biff_book(rng, path, rows, biff8):
    """A sheet with every kind of cell record, indexed or not."""
    strings = []
    index = {}

    def sst_index(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    def cp1252_text():
        return "".join(rng.choice("abc XYZ café €ŠŽ Øst 123") for _ in range(rng.randint(0, 15)))

    sheets = []
    for s in range(rng.randint(1, 3)):
        cells = []
        for r in sorted(rng.sample(range(rows * 2), rows)):
            c = 0
            while c < 10:
                c += rng.randint(0, 2)
                kind = rng.randrange(13)
                if kind == 0:
                    cells.append(B.number(r, c, rng.uniform(-1e9, 1e9)))
                elif kind == 1:
                    cells.append(B.rk(r, c, B.rk_int(rng.randint(-2 ** 29, 2 ** 29 - 1))))
                elif kind == 2:
                    cells.append(B.rk(r, c, B.rk_int100(rng.randint(-2 ** 29, 2 ** 29 - 1))))
                elif kind == 3:
                    cells.append(B.rk(r, c, B.rk_double(rng.choice([0.5, 1.25, -3.0, 2.0 ** 34, 2.0 ** -20]),
                                                        rng.random() < 0.5)))
                elif kind == 4:
                    n = rng.randint(2, 5)
                    cells.append(B.mulrk(r, c, [B.rk_int(rng.randint(0, 999)) for _ in range(n)]))
                    c += n - 1
                elif kind == 5:
                    if biff8:
                        cells.append(B.labelsst(r, c, sst_index(random_text(rng))))
                    else:
                        cells.append(B.label(r, c, cp1252_text(), biff8=False))
                elif kind == 6:
                    text = random_text(rng, long_ok=False)[:200] if biff8 else cp1252_text()
                    cells.append(B.label(r, c, text, biff8=biff8))
                elif kind == 7:
                    text = random_text(rng, long_ok=False)[:200] if biff8 else cp1252_text()
                    cells.append(B.rstring(r, c, text, biff8=biff8))
                elif kind == 8:
                    cells.append(B.formula_number(r, c, rng.uniform(-100, 100)))
                elif kind == 9:
                    text = random_text(rng, long_ok=False)[:200] if biff8 else cp1252_text()
                    cells.append(B.formula_string(r, c, text, biff8=biff8))
                elif kind == 10:
                    cells.append(B.formula_bool(r, c, rng.random() < 0.5))
                elif kind == 11:
                    cells.append(B.formula_error(r, c, rng.choice(list(ERROR_TEXT))))
                else:
                    cells.append(rng.choice([B.blank(r, c), B.boolerr(r, c, 1, False),
                                             B.boolerr(r, c, 0x2A, True)]))
                c += 1
        sheets.append(dict(name="S%d" % s, cells=cells, indexed=rng.random() < 0.7,
                           block_rows=rng.choice([1, 7, 32])))
    if biff8:
        stream = B.workbook8(sheets, strings=strings)
        # Version 3 only: xlrd places version 4 sectors wrongly.
        data = B.compound([("Workbook", stream)], 3)
    else:
        data = B.compound([("Book", B.workbook5(sheets))])
    with open(path, "wb") as f:
        f.write(data)


def main():
    xlscell = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20240601
    rng = random.Random(seed)
    problems = []
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        books = []
        for i, rows in enumerate([5, 40, 300, 3000]):
            path = os.path.join(tmp, "xlwt-%d.xls" % i)
            xlwt_book(rng, path, rows)
            books.append(path)
        for i, (rows, biff8) in enumerate([(10, True), (80, True), (700, True), (3000, True), (20, False),
                                           (400, False)]):
            path = os.path.join(tmp, "biff-%d.xls" % i)
            biff_book(rng, path, rows, biff8)
            books.append(path)
        books += [os.path.join(HERE, "fixtures", name) for name in FIXTURES]
        for path in books:
            p, n = compare(xlscell, path)
            problems += p
            checked += n
    for p in problems[:50]:
        print(p)
    print("%d cells compared in %d workbooks (seed %d), %d differences" % (
        checked, len(books), seed, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
