#!/usr/bin/python3
"""Writes the workbook reader's test fixtures into tests/xls/fixtures/.

The fixtures are committed; run this only to change them:
    /usr/bin/python3 tests/xls/make-fixtures.py
Needs python3-xlwt. Optional writers, skipped (keeping the committed files)
when missing: gnumeric's ssconvert (Debian package gnumeric), and node with
the npm package xlsx 0.18.5, looked up in $XLSX_NODE_PATH or installed with
    npm install --prefix ~/.cache/quillane-fixtures xlsx@0.18.5
Everything else is assembled record by record by biffgen.py. The expected
values live in the unit tests (xlsfixtures_test.cpp).
"""
import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import biffgen as B  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def compound8(stream, version=3, extra=()):
    return B.compound([("Workbook", stream)] + list(extra), version)


# ---------------------------------------------------------------- cell kinds

CELL_STRINGS = ["Payment", "Grüße", "日本語", "third sheet"]


def cells_sheet():
    c = []
    c.append(B.number(1, 0, 12.5))
    c.append(B.rk(1, 1, 0x0000138B))
    c.append(B.rk(1, 2, 0x3FF00000))
    c.append(B.rk(1, 3, 0x3FF00001))
    c.append(B.rk(1, 4, 0x0000138A))
    c.append(B.rk(1, 5, 0xFFFFFFFE))
    c.append(B.rk(2, 0, B.rk_int(77), rid=0x007E))
    c.append(B.mulrk(2, 2, [B.rk_int(10), B.rk_int(20), B.rk_int(30), B.rk_int(40)]))
    c.append(B.labelsst(3, 0, 0))
    c.append(B.labelsst(3, 1, 1))
    c.append(B.labelsst(3, 2, 2))
    c.append(B.label(3, 3, "Label é"))
    c.append(B.label16(3, 4, "Wide ж"))
    c.append(B.rstring(3, 5, "Rich"))
    c.append(B.labelsst(3, 6, 99))
    c.append(B.formula_number(4, 0, 3.75))
    c.append(B.formula_string(4, 1, "Payment"))
    c.append(B.formula_string(4, 2, "", with_string=False))
    c.append(B.number(4, 3, 7))
    c.append(B.formula_bool(4, 4, True))
    c.append(B.formula_bool(4, 5, False))
    c.append(B.formula_error(4, 6, 0x2A))
    c.append(B.formula_error(4, 7, 0x0F))
    c.append(B.formula_error(4, 8, 0x99))
    c.append(B.formula_other(4, 9, 3))
    c.append(B.formula_number(4, 10, 1.5, rid=B.FORMULA))
    c.append(B.formula_number(4, 11, 2.5, rid=B.FORMULA4))
    c.append(B.blank(5, 0))
    c.append(B.mulblank(5, 1, 3))
    c.append(B.boolerr(5, 4, 1, False))
    c.append(B.boolerr(5, 5, 0x07, True))
    c.append(B.number(6, 0, 39448.0))
    return c


def hand_cells8():
    # Sheet 0 is a chart: sheet indexes count every BOUNDSHEET. The cell
    # sheet's first record after the BOF is a cell, which is never examined.
    sheets = [
        dict(name="Chart", kind=2, cells=[], bof=B.bof8(0x0020), rows=False),
        dict(name="Cells", cells=cells_sheet(), after_bof=B.number(0, 0, 99.0)[2]),
        dict(name="Third", cells=[B.labelsst(0, 0, 3)]),
    ]
    write("hand-cells8.xls", compound8(B.workbook8(sheets, strings=CELL_STRINGS)))


def indexed_cells(rows, biff8=True):
    c = []
    for r in rows:
        c.append(B.number(r, 0, r * 1.5))
        if biff8:
            c.append(B.labelsst(r, 1, r % 5))
        else:
            c.append(B.label(r, 1, "s%d" % (r % 5), biff8=False))
        if r == 10:
            c.append(B.rk(r, 3, B.rk_int(r * 10)))  # column 2 left blank
            continue
        if r == 7:
            c.append(B.mulrk(r, 2, [B.rk_int(700), B.rk_int(701), B.rk_int(702)]))
            continue
        c.append(B.number(r, 2, -r))
        c.append(B.rk(r, 3, B.rk_int(r * 10)))
    return c


INDEXED_ROWS = [r for r in range(100) if not 40 <= r < 50]


def hand_indexed8():
    rows = INDEXED_ROWS
    sheets = [
        dict(name="Indexed", cells=indexed_cells(rows), indexed=True),
        dict(name="Plain", cells=indexed_cells(rows), indexed=False),
    ]
    write("hand-indexed8.xls", compound8(B.workbook8(sheets, strings=["s%d" % i for i in range(5)])))


def hand_index_errors():
    strings = ["s%d" % i for i in range(5)]
    rows = list(range(70))
    # The second block's DBCELL position points one byte off.
    stream = bytearray(B.workbook8([dict(cells=indexed_cells(rows), indexed=True)], strings=strings))
    bof_pos = struct.unpack_from("<I", stream, stream.find(struct.pack("<H", B.BOUNDSHEET)) + 4)[0]
    index_pos = bof_pos + 20
    assert struct.unpack_from("<H", stream, index_pos)[0] == B.INDEX
    second = index_pos + 4 + 16 + 4
    struct.pack_into("<I", stream, second, struct.unpack_from("<I", stream, second)[0] + 1)
    write("hand-dbcell-missing.xls", compound8(bytes(stream)))

    # The second block's DBCELL lists one row more than the block has ROWs.
    def more(block_no, offsets):
        return offsets + [0] * 40 if block_no == 1 else offsets
    stream = B.workbook8([dict(cells=indexed_cells(rows), indexed=True, dbcell_offsets=more)],
                         strings=strings)
    write("hand-row-missing.xls", compound8(stream))


def hand_sheet_errors():
    base = dict(cells=[B.number(0, 0, 1.0), B.labelsst(0, 1, 0)])
    write("hand-onesheet.xls", compound8(B.workbook8([base], strings=["only"])))
    # The BOUNDSHEET points at the record after the sheet's BOF.
    stream = bytearray(B.workbook8([base], strings=["only"]))
    at = stream.find(struct.pack("<H", B.BOUNDSHEET)) + 4
    struct.pack_into("<I", stream, at, struct.unpack_from("<I", stream, at)[0] + 20)
    write("hand-nodata.xls", compound8(bytes(stream)))
    # No SST in the globals.
    stream = B.workbook8([base], sst=b"")
    write("hand-nosst.xls", compound8(stream))


# ---------------------------------------------------------------- shared strings

def hand_sst():
    """Every way a string meets a CONTINUE record."""
    def u16(s):
        return s.encode("utf-16-le")
    strings = []
    r0 = struct.pack("<II", 14, 14)
    r0 += struct.pack("<HB", 5, 0) + b"Alpha"
    strings.append("Alpha")
    r0 += struct.pack("<HB", 8, 0) + b"abc"              # 8-bit, goes on 8-bit
    r1 = b"\x00" + b"defgh"
    strings.append("abcdefgh")
    r1 += struct.pack("<HB", 4, 0) + b"xy"               # 8-bit, goes on UTF-16
    r2 = b"\x01" + u16("Ωω")
    strings.append("xyΩω")
    r2 += struct.pack("<HB", 4, 1) + u16("Пр")           # UTF-16, goes on 8-bit
    r3 = b"\x00" + b"ab"
    strings.append("Прab")
    r3 += struct.pack("<HB", 5, 1) + u16("日本語")        # UTF-16, goes on UTF-16
    r4 = b"\x01" + u16("です")
    strings.append("日本語です")
    r4 += struct.pack("<HB", 3, 0) + b"end"              # ends with the record
    r5 = struct.pack("<HB", 4, 0) + b"next"              # header first, no option byte
    strings += ["end", "next"]
    r5 += struct.pack("<HBH", 4, 0x08, 2) + b"Rich" + b"\x00\x00\x01\x00"   # runs split
    r6 = b"\x02\x00\x03\x00"
    strings.append("Rich")
    r6 += struct.pack("<HBHI", 4, 0x0C, 1, 6) + b"Phon" + b"\x00\x00\x01\x00" + b"PHO"
    r7 = b"NET"                                          # phonetic block split
    strings.append("Phon")
    r7 += struct.pack("<HBI", 2, 0x05, 4) + u16("Ωx") + b"ph4!"
    strings.append("Ωx")
    r7 += struct.pack("<HBHI", 1, 0x0D, 1, 2) + u16("Σ") + b"\x00\x00\x00\x00" + b"p2"
    strings.append("Σ")
    r7 += struct.pack("<HBI", 2, 0x04, 3) + b"p4" + b"ph3"
    strings.append("p4")
    r7 += struct.pack("<HBH", 1, 0x09, 1) + u16("Ψ") + b"\x00\x00\x00\x00"
    strings.append("Ψ")
    r7 += struct.pack("<HB", 6, 0x01) + u16("Ünï©ø")[:4]  # UTF-16 split mid-way...
    r8 = b"\x01" + u16("Ünï©ø")[4:] + u16("∂")            # ...goes on UTF-16
    strings.append("Ünï©ø∂")
    sst = B.rec(B.SST, r0)
    for r in (r1, r2, r3, r4, r5, r6, r7, r8):
        sst += B.rec(B.CONTINUE, r)
    assert len(strings) == 14
    cells = [B.labelsst(i, 0, i) for i in range(len(strings))]
    write("hand-sst.xls", compound8(B.workbook8([dict(cells=cells)], sst=sst)))

    # Bytes left at a record's end are not skipped: the next record header is
    # read where the strings stopped, so the CONTINUE is not found.
    r0 = struct.pack("<II", 3, 3) + struct.pack("<HB", 3, 0) + b"one" + b"\xAA\xBB"
    r1 = struct.pack("<HBH", 3, 0x08, 1)[:3] + b"\xCC"
    r2 = struct.pack("<H", 1) + b"two" + b"\x00\x00\x00\x00" + struct.pack("<HB", 5, 0) + b"three"
    sst = B.rec(B.SST, r0) + B.rec(B.CONTINUE, r1) + B.rec(B.CONTINUE, r2)
    cells = [B.labelsst(i, 0, i) for i in range(3)]
    write("sst-leftover.xls", compound8(B.workbook8([dict(cells=cells)], sst=sst)))


def sst_errors():
    cells = [B.labelsst(0, 0, 0), B.number(1, 0, 5.0)]

    def save(name, records):
        write(name, compound8(B.workbook8([dict(cells=cells)], sst=records)))
    # A phonetic string whose block size does not fit in the record.
    save("sst-overflow4.xls", B.rec(B.SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 2, 0x04) + b"\0\0"))
    # Rich and phonetic: the run count does not fit.
    save("sst-overflow2.xls", B.rec(B.SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 2, 0x0C) + b"\0"))
    # Characters longer than the record, and no CONTINUE after it.
    save("sst-continue-missing.xls", B.rec(B.SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 9, 0) + b"abc"))
    # A continued string whose repeated option byte is 5.
    save("sst-unknown.xls", B.rec(B.SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 6, 0) + b"abc") +
         B.rec(B.CONTINUE, b"\x05def"))
    save("sst-unhandled.xls", B.rec(B.SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 3, 0x02) + b"abc"))


# ---------------------------------------------------------------- containers

def containers():
    book_cells = [B.label(0, 0, "café €", biff8=False), B.number(0, 1, 2.25),
                  B.rk(1, 0, B.rk_int100(1234)), B.rstring(1, 1, "rich five", biff8=False),
                  B.formula_string(2, 0, "from STRING", biff8=False),
                  B.formula_bool(2, 1, True)]
    rows5 = list(range(3)) + list(range(40, 75))
    more5 = [B.number(r, 2, r + 0.5) for r in rows5]
    book = B.workbook5([dict(name="First", cells=sorted(book_cells + more5, key=lambda c: (c[0], c[1])),
                             indexed=True),
                        dict(name="Second", cells=[B.label(3, 3, "second sheet", biff8=False)])])
    write("hand-book5.xls", B.compound([("Book", book)]))
    write("bare-biff5.xls", book)

    workbook = B.workbook8([dict(cells=[B.labelsst(0, 0, 0)])], strings=["from Workbook"])
    small_book = B.workbook5([dict(cells=[B.label(0, 0, "from Book", biff8=False)])])
    write("hand-both.xls", B.compound([("Book", small_book), ("Workbook", workbook)]))
    write("hand-wrongnames.xls", B.compound([("WORKBOOK", workbook), ("book", small_book)]))

    rows = list(range(150))
    big = B.workbook8([dict(cells=indexed_cells(rows), indexed=True)],
                      strings=["s%d" % i for i in range(5)])
    assert len(big) >= 4096
    write("hand-v4.xls", B.compound([("Workbook", big), ("\x05SummaryInformation", b"\0" * 200)], 4))
    write("hand-mini.xls", B.compound([("Workbook", workbook)], 3))
    write("bare-biff8.xls", B.workbook8([dict(cells=[B.number(0, 0, 8.0), B.number(1, 1, 9.0)])],
                                        strings=[]))


# ---------------------------------------------------------------- bare worksheets

# Records of a worksheet's head that hold no cell (ids of BIFF2 to BIFF4).
HEAD = [B.rec(0x000C, b"\x64\x00"), B.rec(0x000D, b"\x01\x00"), B.rec(0x000F, b"\x01\x00"),
        B.rec(0x0010, b"\0" * 8), B.rec(0x0011, b"\0\0"), B.rec(0x0022, b"\0\0"),
        B.rec(0x002A, b"\0\0"), B.rec(0x002B, b"\0\0"), B.rec(0x0025, b"\xff\x00"),
        B.rec(0x0055, b"\x08\x00")]


def long_labels():
    """LABELs whose text goes on in CONTINUE records, with cells after them."""
    # BIFF8, each record filled up to the format's limit as writers fill it:
    # 8-bit, the rest UTF-16; UTF-16, then 8-bit, then UTF-16 again over two
    # CONTINUE records.
    cells8 = [B.label_continued(0, 0, [("a" * (8224 - 9), False), ("ж" * 100, True)]),
              B.number(0, 1, 1.5),
              B.label_continued(1, 0, [("Ω" * ((8224 - 9) // 2), True), ("y" * 8223, False),
                                       ("ж" * 5, True)]),
              B.labelsst(2, 0, 0), B.number(3, 2, 3.25)]
    write("hand-longlabel8.xls", compound8(B.workbook8([dict(cells=cells8, indexed=True)],
                                                       strings=["after the labels"])))
    # BIFF5: the characters go on as they are, Windows-1252 across the split.
    cells5 = [B.label_continued(0, 0, [("é" * 2072, False), ("€" * 600, False), ("z" * 7, False)],
                                biff8=False),
              B.label(1, 0, "short one", biff8=False), B.number(2, 0, 2.0)]
    write("hand-longlabel5.xls", B.compound([("Book", B.workbook5([dict(cells=cells5)]))]))


def fuzz_seeds():
    """Small inputs in fixtures/fuzz/: seeds for the fuzzer (extra-checks.sh)
    where texts go on in CONTINUE records, and regression inputs for the
    index against the walk (equivalence_test.cpp). Inputs that the fuzzer
    finds failing go here too."""
    folder = os.path.join(OUT, "fuzz")
    os.makedirs(folder, exist_ok=True)
    cells = [B.label_continued(0, 0, [("ab", False), ("cd", False), ("e", False)], biff8=False),
             B.number(0, 1, 1.5),
             (1, 0, B._formula(1, 0, b"\0" * 6 + b"\xff\xff") +
              B.rec(B.STRING, struct.pack("<H", 3) + b"x") + B.rec(B.CONTINUE, b"yz")),
             B.label(2, 0, "end", biff8=False)]
    stream = (B.rec(B.BOF4, struct.pack("<HHH", 0, 0x10, 0)) + B.rec(B.INDEX, b"\0" * 12) +
              b"".join(c[2] for c in cells) + B.rec(B.EOF))
    with open(os.path.join(folder, "continued-texts-biff4"), "wb") as f:
        f.write(stream)


def bare_worksheets():
    # BIFF2: the 11th record after the BOF is a cell; the first lookup reads
    # past it, later ones start at the BOF and reach it.
    cells = b"".join(c[2] for c in [
        B.number(1, 0, 2.5), B.label(1, 1, "Café", biff8=False), B.rk(1, 2, B.rk_int(-3)),
        B.formula_number(1, 3, 4.5, rid=B.FORMULA)])
    biff2_only = B.rec(0x0003, struct.pack("<HH3sd", 2, 0, b"\0\0\0", 6.5))
    biff2_only += B.rec(0x0004, struct.pack("<HH3sB", 2, 1, b"\0\0\0", 3) + b"old")
    body = b"".join(HEAD) + B.number(0, 0, 1.0)[2] + cells + biff2_only + B.rec(B.EOF)
    write("bare-biff2.xls", B.rec(B.BOF2, struct.pack("<HH", 2, 0x10)) + body)
    write("bare-0809-len4.xls", B.rec(B.BOF, struct.pack("<HH", 2, 0x10)) + body)

    # BIFF3: an INDEX right after the BOF ends the read-past early.
    cells3 = b"".join(c[2] for c in [
        B.number(0, 0, 3.0), B.label(0, 1, "three", biff8=False),
        B.formula_string(0, 2, "str3", biff8=False), B.number(0, 3, 33.0)])
    body3 = B.rec(B.INDEX, struct.pack("<IHHI", 0, 0, 1, 0)) + cells3 + b"".join(HEAD) + B.rec(B.EOF)
    write("bare-biff3.xls", B.rec(B.BOF3, struct.pack("<HHH", 3, 0x10, 0)) + body3)

    cells4 = b"".join(c[2] for c in [
        B.formula_bool(0, 0, False, rid=B.FORMULA4), B.rk(0, 1, B.rk_int(4)), B.labelsst(0, 2, 0),
        B.label(0, 3, "four € ", biff8=False)])
    body4 = b"".join(HEAD) + B.rec(0x0056, b"\0\0") + cells4 + B.rec(B.EOF) + B.number(9, 9, 9.0)[2]
    write("bare-biff4.xls", B.rec(B.BOF4, struct.pack("<HHH", 4, 0x10, 0)) + body4)
    write("bare-0809-len6.xls", B.rec(B.BOF, struct.pack("<HHH", 4, 0x10, 0)) + body4)

    write("bad-empty.xls", b"")
    write("bad-text.xls", b"This is not a workbook.\n")
    write("bad-short.xls", b"\x09\x08\x08")
    write("bad-0109.xls", B.rec(0x0109, b"\0\0\0\0") + B.rec(B.EOF))
    write("bad-0208.xls", B.rec(0x0208, b"\0" * 16) + B.rec(B.EOF))


# ---------------------------------------------------------------- other writers

def xlwt_files():
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Transactions")
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM")
    header = ["Date", "Type", "Description", "Refund", "Payment", "Region", "Name"]
    for c, h in enumerate(header):
        ws.write(0, c, h)
    rows = [
        (datetime.datetime(2008, 1, 1, 12, 0), "Payment", "Blue hat", 0, 250, "Tarn", "Ann Smith"),
        (datetime.datetime(2008, 1, 2, 8, 30), "Object Pays", "Refund", 100, 0, "Tarn", "Bob Jones"),
        (datetime.datetime(2008, 1, 3), "Object Sale", "Café crème €", 0, 12.5, "Øst", "Zoë Quinn"),
        (datetime.datetime(2008, 1, 4), "Payment", "Привет 日本", -1, 1e9, "Ω", "Ng Tran"),
    ]
    for r, row in enumerate(rows, start=1):
        ws.write(r, 0, row[0], date)
        for c in range(1, 7):
            ws.write(r, c, row[c])
    ws.write(6, 0, 0.1)
    ws.write(6, 1, -123456789.25)
    ws.write(6, 2, 2 ** 40)
    ws.write(6, 3, "line\nbreak\ttab \\ slash")
    ws.write(6, 4, True)
    ws.write(6, 5, xlwt.Formula("1+2"))
    ws2 = wb.add_sheet("Second")
    ws2.write(0, 0, "second sheet")
    ws2.write(2, 3, 42)
    wb.save(os.path.join(OUT, "xlwt-basic.xls"))

    # Long strings make xlwt split the SST over CONTINUE records, UTF-16
    # ones included.
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Big")
    for i, (base, length) in enumerate([("latin-", 9000), ("Ünïcødé-ж-", 5000),
                                        ("more latin ", 3000), ("日本語テキスト", 6000)]):
        ws.write(i, 0, (base * (length // len(base) + 1))[:length])
    for i in range(30):
        ws.write(i, 1, "short %d" % i)
    wb.save(os.path.join(OUT, "xlwt-bigsst.xls"))


def npm_files():
    node = shutil.which("node")
    path = os.environ.get("XLSX_NODE_PATH",
                          os.path.expanduser("~/.cache/quillane-fixtures/node_modules"))
    if not node or not os.path.isdir(os.path.join(path, "xlsx")):
        print("skipping npm xlsx fixtures (node or the xlsx package is missing)")
        return
    script = r"""
const XLSX = require('xlsx');
const data = [["Date","Type","Desc","Refund","Payment","Region","Name"],
              [39448.5,"Payment","thing",0,250,"Reg","Ann Smith"],
              [39449,"Object Pays","caf\u00e9 \u20ac",100,12.5,"R2","Bob Jones"]];
const ws = XLSX.utils.aoa_to_sheet(data);
ws['H2'] = {t:'n', v: 3, f:'1+2'};
ws['H3'] = {t:'s', v: 'str', f:'"s"&"tr"'};
ws['I2'] = {t:'b', v: true};
ws['!ref'] = 'A1:I3';
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, "Sheet1");
XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([["second", 2]]), "Two");
for (const t of ['biff8','biff5','biff2'])
  XLSX.writeFile(wb, process.argv[process.argv.length - 1] + '/npm-' + t + '.xls', {bookType: t});
"""
    env = dict(os.environ, NODE_PATH=path)
    subprocess.run([node, "-e", script, "--", OUT], check=True, env=env)
    # The BIFF5 file's "Book" stream as a bare BIFF5 file (level 4).
    from xlrd import compdoc
    with open(os.path.join(OUT, "npm-biff5.xls"), "rb") as f:
        stream = compdoc.CompDoc(f.read()).get_named_stream("Book")
    write("npm-biff5-bare.xls", stream)


def gnumeric_files():
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        print("skipping gnumeric fixtures (ssconvert is missing)")
        return
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "in.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write("Date,Type,Desc,Refund,Payment,Region,Name\n")
            for i in range(1, 60):
                f.write("2008-01-%02d,%s,item %d,%d,%s,R%d,Name %d\n" % (
                    i % 28 + 1, "Payment" if i % 3 else "Object Pays", i, i % 4,
                    "%d.25" % (i * 10), i % 7, i))
        for kind, name in (("excel_biff8", "gnumeric-biff8.xls"), ("excel_biff7", "gnumeric-biff7.xls")):
            subprocess.run([ssconvert, "-T", "Gnumeric_Excel:" + kind, csv, os.path.join(OUT, name)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A description longer than a BIFF7 record holds: gnumeric writes the
        # LABEL up to the record's limit and the rest in a CONTINUE record.
        with open(csv, "w", encoding="utf-8") as f:
            f.write("Date,Type,Desc,Name\n")
            for i in range(1, 40):
                desc = ("long description %d " % i) * (150 if i == 5 else 1)
                f.write("2008-01-%02d,Payment,%s,Name %d\n" % (i % 28 + 1, desc.strip(), i))
        subprocess.run([ssconvert, "-T", "Gnumeric_Excel:excel_biff7", csv,
                        os.path.join(OUT, "gnumeric-longlabel7.xls")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ------------------------------------------------- workbooks as others write them

SHRFMLA, ARRAY, TABLE = 0x04BC, 0x0221, 0x0236


def formula_string_after(row, col, text, between):
    """A string-result formula whose STRING follows the records `between`."""
    data = B._formula(row, col, b"\x00" * 6 + b"\xff\xff")
    return row, col, data + b"".join(between) + B.rec(B.STRING, B.text8(text))


def real_world_formulas():
    shrfmla = B.rec(SHRFMLA, struct.pack("<HHBBBBH", 0, 3, 0, 0, 0, 4, 3) + b"\x1e\x01\x00")
    array = B.rec(ARRAY, struct.pack("<HHBBHIH", 1, 1, 0, 0, 0, 0, 3) + b"\x1e\x01\x00")
    table = B.rec(TABLE, struct.pack("<HHBBHHHHH", 2, 2, 0, 0, 0, 0, 0, 0, 0))
    cells = [
        formula_string_after(0, 0, "after SHRFMLA", [shrfmla]),
        formula_string_after(1, 0, "after ARRAY", [array]),
        formula_string_after(2, 0, "after TABLE", [table]),
        B.number(3, 0, 31.0),
    ]
    # Beyond what xlrd reads: several records in between, and an ARRAY with
    # no STRING after it (the empty string, the next cell intact).
    more = [
        formula_string_after(0, 0, "after all three", [shrfmla, array, table]),
        (1, 0, B._formula(1, 0, b"\x00" * 6 + b"\xff\xff") + array),
        B.number(1, 1, 11.0),
    ]
    write("real-formulas-more.xls", compound8(B.workbook8([dict(cells=more)], strings=["unused"])))
    # A long result: 8-bit characters up to the record's limit, the rest in
    # a CONTINUE record as UTF-16 (option byte 1), as Excel splits it.
    first, rest = "x" * 8221, "ж" * 1779
    string = B.rec(B.STRING, struct.pack("<HB", len(first) + len(rest), 0) + first.encode("latin-1"))
    string += B.rec(B.CONTINUE, b"\x01" + rest.encode("utf-16-le"))
    cells.append((5, 0, B._formula(5, 0, b"\x00" * 6 + b"\xff\xff") + string))
    # UTF-16 all along, split inside the characters, then 8-bit.
    wide, narrow = "Ω" * 4110, "y" * 20
    string = B.rec(B.STRING, struct.pack("<HB", len(wide) + len(narrow), 1) + wide.encode("utf-16-le"))
    string += B.rec(B.CONTINUE, b"\x00" + narrow.encode("latin-1"))
    cells.append((6, 0, B._formula(6, 0, b"\x00" * 6 + b"\xff\xff") + string))
    cells.append(B.number(6, 1, 61.0))
    write("real-formulas.xls", compound8(B.workbook8([dict(cells=cells)], strings=["unused"])))


def real_world_streams():
    # A "Book" stream holding BIFF8 with an SST: the BOF says BIFF8.
    book8 = B.workbook8([dict(cells=[B.labelsst(0, 0, 1), B.number(0, 1, 2.5)])],
                        strings=["zero", "BIFF8 in Book"])
    write("real-book8.xls", B.compound([("Book", book8)]))
    # Upper-case names, as some writers give them.
    book5 = B.workbook5([dict(cells=[B.label(0, 0, "BIFF5 in BOOK", biff8=False)])])
    write("real-book-upper.xls", B.compound([("BOOK", book5)]))


def real_world_index():
    """One sheet per way INDEX, DBCELL and ROW records mislead."""
    strings = ["s%d" % i for i in range(5)]
    rows = list(range(70))
    sheets = [dict(name="S%d" % i, cells=indexed_cells(rows), indexed=True) for i in range(4)]
    stream = bytearray(B.workbook8(sheets, strings=strings))
    starts = []
    at = 0
    while True:
        at = stream.find(struct.pack("<H", B.BOUNDSHEET), at)
        if at < 0 or len(starts) == 4:
            break
        starts.append(struct.unpack_from("<I", stream, at + 4)[0])
        at += 4
    ends = starts[1:] + [len(stream)]

    def records(n, rid):
        """Offsets of sheet n's records of id rid."""
        out, pos = [], starts[n]
        while pos < ends[n]:
            r, length = struct.unpack_from("<HH", stream, pos)
            if r == rid:
                out.append(pos)
            pos += 4 + length
        return out
    # Sheet 0: the INDEX says the rows end at 40; rows 40 to 69 lie outside.
    index = records(0, B.INDEX)[0]
    struct.pack_into("<I", stream, index + 4 + 8, 40)
    # Sheet 1: no DBCELL records (their ids changed to an unknown record).
    for pos in records(1, B.DBCELL):
        struct.pack_into("<H", stream, pos, 0x00EF)
    # Sheet 2: no ROW records.
    for pos in records(2, B.ROW):
        struct.pack_into("<H", stream, pos, 0x00EF)
    # Sheet 3: DBCELL offsets that point before the stream and into the cells.
    for k, pos in enumerate(records(3, B.DBCELL)):
        struct.pack_into("<I", stream, pos + 4, 0x7FFF0000 if k == 0 else 6)
    write("real-index.xls", compound8(bytes(stream)))


def real_world():
    real_world_formulas()
    real_world_streams()
    real_world_index()


def main():
    os.makedirs(OUT, exist_ok=True)
    if len(sys.argv) > 1:
        # Only the named groups, e.g. "real_world".
        for name in sys.argv[1:]:
            globals()[name]()
        return
    hand_cells8()
    hand_indexed8()
    hand_index_errors()
    hand_sheet_errors()
    hand_sst()
    sst_errors()
    containers()
    long_labels()
    fuzz_seeds()
    bare_worksheets()
    xlwt_files()
    npm_files()
    gnumeric_files()
    real_world()


if __name__ == "__main__":
    main()
