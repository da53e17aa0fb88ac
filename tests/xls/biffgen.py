"""Assembles BIFF records, workbook streams and compound files by hand.

Used by make-fixtures.py (the committed fixtures) and xlrd-diff.py (workbooks
made at test time). Only what the tests need: BIFF2 to BIFF8 cell records, the
shared-string table with CONTINUE records split where the caller says, sheets
with or without INDEX/DBCELL blocks, and compound files of version 3 or 4.
"""
import struct

# Record ids.
BOF2, BOF3, BOF4, BOF = 0x0009, 0x0209, 0x0409, 0x0809
EOF = 0x000A
CONTINUE = 0x003C
CODEPAGE = 0x0042
BOUNDSHEET = 0x0085
SST = 0x00FC
INDEX = 0x020B
DBCELL = 0x00D7
ROW = 0x0208
DIMENSIONS = 0x0200
NUMBER, LABEL, RK, MULRK = 0x0203, 0x0204, 0x027E, 0x00BD
LABELSST, RSTRING = 0x00FD, 0x00D6
FORMULA, FORMULA3, FORMULA4, STRING = 0x0006, 0x0206, 0x0406, 0x0207
BLANK, MULBLANK, BOOLERR = 0x0201, 0x00BE, 0x0205


def rec(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data


def rk_int(value):
    """RK value of an integer that fits in 30 bits."""
    return ((value << 2) | 2) & 0xFFFFFFFF


def rk_int100(value):
    """RK value of value/100 for an integer value."""
    return ((value << 2) | 3) & 0xFFFFFFFF


def rk_double(number, div100=False):
    """RK value holding the upper 32 bits of a double (lower bits must be 0)."""
    bits = struct.unpack("<Q", struct.pack("<d", number))[0]
    assert bits & 0xFFFFFFFF == 0, number
    return (bits >> 32) & 0xFFFFFFFC | (1 if div100 else 0)


# ---- cells. Each returns (row, col, record bytes); biff8 picks text layouts.

def text8(s):
    """BIFF8 text: count, option byte, characters (8-bit when Latin-1 fits)."""
    try:
        raw = s.encode("latin-1")
        return struct.pack("<HB", len(s), 0) + raw
    except UnicodeEncodeError:
        raw = s.encode("utf-16-le")
        return struct.pack("<HB", len(raw) // 2, 1) + raw


def text5(s, encoding="cp1252"):
    raw = s.encode(encoding)
    return struct.pack("<H", len(raw)) + raw


def number(row, col, value, xf=15):
    return row, col, rec(NUMBER, struct.pack("<HHHd", row, col, xf, value))


def rk(row, col, rkvalue, xf=15, rid=RK):
    return row, col, rec(rid, struct.pack("<HHHI", row, col, xf, rkvalue))


def mulrk(row, first, rkvalues, xf=15):
    body = struct.pack("<HH", row, first)
    for v in rkvalues:
        body += struct.pack("<HI", xf, v)
    body += struct.pack("<H", first + len(rkvalues) - 1)
    return row, first, rec(MULRK, body), first + len(rkvalues) - 1


def labelsst(row, col, index, xf=15):
    return row, col, rec(LABELSST, struct.pack("<HHHI", row, col, xf, index))


def label(row, col, s, biff8=True, xf=15, encoding="cp1252"):
    body = struct.pack("<HHH", row, col, xf) + (text8(s) if biff8 else text5(s, encoding))
    return row, col, rec(LABEL, body)


def label16(row, col, s, xf=15):
    """BIFF8 LABEL that stores its text as UTF-16 even when Latin-1 fits."""
    raw = s.encode("utf-16-le")
    body = struct.pack("<HHHHB", row, col, xf, len(raw) // 2, 1) + raw
    return row, col, rec(LABEL, body)


def label_continued(row, col, parts, biff8=True, xf=15, encoding="cp1252"):
    """A LABEL whose text goes on in CONTINUE records, one per part after the
    first. `parts` are (text, wide) pairs; in BIFF8 each CONTINUE starts with
    the option byte of its part (wide: UTF-16), in BIFF5 the characters go on
    as they are (wide is not used)."""
    count = sum(len(t.encode("utf-16-le")) // 2 if biff8 else len(t.encode(encoding))
                for t, _ in parts)

    def chars(text, wide):
        if not biff8:
            return text.encode(encoding)
        return text.encode("utf-16-le" if wide else "latin-1")
    (first, wide), rest = parts[0], parts[1:]
    body = struct.pack("<HHHH", row, col, xf, count)
    if biff8:
        body += struct.pack("<B", 1 if wide else 0)
    out = rec(LABEL, body + chars(first, wide))
    for text, wide in rest:
        out += rec(CONTINUE, (struct.pack("<B", 1 if wide else 0) if biff8 else b"") +
                   chars(text, wide))
    return row, col, out


def rstring(row, col, s, biff8=True, xf=15, runs=2):
    body = struct.pack("<HHH", row, col, xf) + (text8(s) if biff8 else text5(s))
    if biff8:
        body += struct.pack("<H", runs) + b"\x01\x00\x02\x00" * runs
    else:
        body += struct.pack("<B", runs) + b"\x01\x02" * runs
    return row, col, rec(RSTRING, body)


def _formula(row, col, result, xf=15, rid=FORMULA3):
    # Result, flags, a 4-byte reserved field, then a tiny token list (=1).
    body = struct.pack("<HHH", row, col, xf) + result + struct.pack("<HI", 0, 0)
    body += struct.pack("<H", 3) + b"\x1e\x01\x00"
    return rec(rid, body)


def formula_number(row, col, value, xf=15, rid=FORMULA3):
    return row, col, _formula(row, col, struct.pack("<d", value), xf, rid)


def formula_string(row, col, s, with_string=True, biff8=True, xf=15, rid=FORMULA3):
    data = _formula(row, col, b"\x00" * 6 + b"\xff\xff", xf, rid)
    if with_string:
        data += rec(STRING, text8(s) if biff8 else text5(s))
    return row, col, data


def formula_bool(row, col, value, xf=15, rid=FORMULA3):
    return row, col, _formula(row, col, bytes([1, 0, 1 if value else 0, 0, 0, 0, 0xFF, 0xFF]), xf, rid)


def formula_error(row, col, code, xf=15, rid=FORMULA3):
    return row, col, _formula(row, col, bytes([2, 0, code, 0, 0, 0, 0xFF, 0xFF]), xf, rid)


def formula_other(row, col, kind, xf=15, rid=FORMULA3):
    return row, col, _formula(row, col, bytes([kind, 0, 0, 0, 0, 0, 0xFF, 0xFF]), xf, rid)


def blank(row, col, xf=15):
    return row, col, rec(BLANK, struct.pack("<HHH", row, col, xf))


def mulblank(row, first, count, xf=15):
    body = struct.pack("<HH", row, first) + struct.pack("<H", xf) * count
    return row, first, rec(MULBLANK, body + struct.pack("<H", first + count - 1)), first + count - 1


def boolerr(row, col, value, is_error, xf=15):
    return row, col, rec(BOOLERR, struct.pack("<HHHBB", row, col, xf, value, 1 if is_error else 0))


# ---- shared strings

def sst_string(s, option=None, runs=0, phonetic=b""):
    """One SST string, header included, in one piece. `option` forces the
    option byte's formatting bits (0x08 rich, 0x04 phonetic); the character
    bit follows the text."""
    try:
        chars = s.encode("latin-1")
        wide = 0
    except UnicodeEncodeError:
        chars = s.encode("utf-16-le")
        wide = 1
    flags = (option or 0) & 0x0C
    head = struct.pack("<HB", len(chars) // (2 if wide else 1), flags | wide)
    if flags & 0x08:
        head += struct.pack("<H", runs)
    if flags & 0x04:
        head += struct.pack("<I", len(phonetic))
    return head, chars, b"\x01\x00\x02\x00" * runs if flags & 0x08 else b"", phonetic


def sst_records(strings, max_data=8224):
    """SST and CONTINUE records the way Excel splits them: headers never split,
    characters split with a repeated option byte, runs split anywhere."""
    records = []
    current = struct.pack("<II", len(strings), len(strings))
    for s in strings:
        head, chars, runs, phon = sst_string(s) if isinstance(s, str) else sst_string(*s)
        if len(current) + len(head) + 1 > max_data:
            records.append(current)
            current = b""
        current += head
        wide = head[2] & 1
        unit = 2 if wide else 1
        while chars:
            room = (max_data - len(current)) // unit * unit
            if room <= 0:
                records.append(current)
                current = bytes([wide])
                continue
            current += chars[:room]
            chars = chars[room:]
        for extra in (runs, phon):
            while extra:
                room = max_data - len(current)
                if room <= 0:
                    records.append(current)
                    current = b""
                    continue
                current += extra[:room]
                extra = extra[room:]
    records.append(current)
    out = rec(SST, records[0])
    for r in records[1:]:
        out += rec(CONTINUE, r)
    return out


# ---- sheets and workbooks

def bof8(kind):
    return rec(BOF, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x41, 0x06))


def bof5(kind):
    return rec(BOF, struct.pack("<HHHH", 0x0500, kind, 0x096C, 0x07C9))


def sheet_stream(cells, biff8=True, indexed=False, block_rows=32, rows=True, after_bof=None,
                 base=0, bof=None, dbcell_offsets=None):
    """The records of one sheet, BOF to EOF, for a stream position `base`.

    cells: (row, col, bytes) in row order. indexed: an INDEX record right after
    the BOF and a DBCELL after each block of ROW records and cells. after_bof:
    records to put right after the BOF (unindexed sheets)."""
    bof = bof or (bof8(0x0010) if biff8 else bof5(0x0010))
    used_rows = sorted({c[0] for c in cells})
    max_col = max([c[-1] if len(c) > 3 else c[1] for c in cells] + [0])

    def row_cols(r):
        """First column and column limit of row r's cells, MULRK spans included."""
        cols = [c[1] for c in cells if c[0] == r]
        lasts = [c[3] if len(c) > 3 else c[1] for c in cells if c[0] == r]
        return min(cols), max(lasts) + 1
    if biff8:
        dims = rec(DIMENSIONS, struct.pack("<IIHHH", used_rows[0] if used_rows else 0,
                                           used_rows[-1] + 1 if used_rows else 0, 0, max_col + 1, 0))
    else:
        dims = rec(DIMENSIONS, struct.pack("<HHHHH", used_rows[0] if used_rows else 0,
                                           used_rows[-1] + 1 if used_rows else 0, 0, max_col + 1, 0))
    if not indexed:
        body = after_bof or b""
        body += dims
        if rows:
            for r in used_rows:
                body += rec(ROW, struct.pack("<HHHHHHI", r, *row_cols(r), 255, 0, 0, 0x100))
        for c in cells:
            body += c[2]
        return bof + body + rec(EOF)

    blocks = []
    for i in range(0, len(used_rows), block_rows):
        blocks.append(used_rows[i:i + block_rows])
    index_len = (16 if biff8 else 12) + 4 * len(blocks)
    pos = base + len(bof) + 4 + index_len
    body = dims
    pos += len(dims)
    db_positions = []
    for block_no, block in enumerate(blocks):
        first_row_pos = pos + len(body) - len(dims)
        chunk = b""
        for r in block:
            chunk += rec(ROW, struct.pack("<HHHHHHI", r, *row_cols(r), 255, 0, 0, 0x100))
        row_end = first_row_pos + 20  # just after the first ROW
        offsets = []
        prev = row_end
        for r in block:
            start = first_row_pos + len(chunk)
            offsets.append(start - prev)
            prev = start
            for c in cells:
                if c[0] == r:
                    chunk += c[2]
        db_pos = first_row_pos + len(chunk)
        if dbcell_offsets:
            offsets = dbcell_offsets(block_no, offsets)
        chunk += rec(DBCELL, struct.pack("<I", db_pos - first_row_pos) +
                     b"".join(struct.pack("<h", o) for o in offsets))
        db_positions.append(db_pos)
        body += chunk
    first = used_rows[0] if used_rows else 0
    limit = used_rows[-1] + 1 if used_rows else 0
    if biff8:
        index = struct.pack("<IIII", 0, first, limit, 0)
    else:
        index = struct.pack("<IHHI", 0, first, limit, 0)
    index += b"".join(struct.pack("<I", p) for p in db_positions)
    return bof + rec(INDEX, index) + body + rec(EOF)


def boundsheet8(pos, name, kind=0):
    return rec(BOUNDSHEET, struct.pack("<IBB", pos, 0, kind) + struct.pack("<B", len(name)) +
               text8(name)[2:])


def boundsheet5(pos, name, kind=0):
    raw = name.encode("cp1252")
    return rec(BOUNDSHEET, struct.pack("<IBBB", pos, 0, kind, len(raw)) + raw)


XF = 0x00E0


def xf_records(biff8):
    """16 XF records with the General format: cells here use XF 15. Our
    reader ignores them; xlrd needs them to type its cells."""
    out = b""
    for i in range(16):
        kind = 0xFFF5 if i < 15 else 0x0001
        if biff8:
            out += rec(XF, struct.pack("<HHHBBBBIiH", 0, 0, kind, 0x20, 0, 0, 0, 0, 0, 0x20C0))
        else:
            out += rec(XF, struct.pack("<HHHBBIi", 0, 0, kind, 0x20, 0, 0, 0))
    return out


def workbook8(sheets, sst=None, strings=None, extra_globals=b"", sst_first=False):
    """A BIFF8 Workbook stream. sheets: dicts for sheet_stream, plus 'name'
    and 'kind' (BOUNDSHEET sheet type). sst: raw SST records, or strings."""
    if sst is None:
        sst = sst_records(strings or [])
    def globals_for(positions):
        g = bof8(0x0005) + rec(CODEPAGE, struct.pack("<H", 1200)) + xf_records(True) + extra_globals
        bs = b"".join(boundsheet8(p, s.get("name", "Sheet%d" % i), s.get("kind", 0))
                      for i, (p, s) in enumerate(zip(positions, sheets)))
        g += (sst + bs) if sst_first else (bs + sst)
        return g + rec(EOF)
    positions = [0] * len(sheets)
    glob = globals_for(positions)
    pos = len(glob)
    streams = []
    for i, s in enumerate(sheets):
        args = {k: v for k, v in s.items() if k not in ("name", "kind")}
        data = sheet_stream(biff8=True, base=pos, **args)
        positions[i] = pos
        streams.append(data)
        pos += len(data)
    return globals_for(positions) + b"".join(streams)


def workbook5(sheets, extra_globals=b""):
    """A BIFF5 workbook stream: a "Book" stream or a bare BIFF5 file."""
    def globals_for(positions):
        g = bof5(0x0005) + rec(CODEPAGE, struct.pack("<H", 1252)) + xf_records(False) + extra_globals
        g += b"".join(boundsheet5(p, s.get("name", "Sheet%d" % i), s.get("kind", 0))
                      for i, (p, s) in enumerate(zip(positions, sheets)))
        return g + rec(EOF)
    positions = [0] * len(sheets)
    pos = len(globals_for(positions))
    streams = []
    for i, s in enumerate(sheets):
        args = {k: v for k, v in s.items() if k not in ("name", "kind")}
        data = sheet_stream(biff8=False, base=pos, **args)
        positions[i] = pos
        streams.append(data)
        pos += len(data)
    return globals_for(positions) + b"".join(streams)


# ---- compound files

FREESECT, ENDOFCHAIN, FATSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def compound(streams, version=3):
    """A compound file holding `streams` [(name, bytes)] in its root storage.
    Streams under 4096 bytes go to the mini stream, as the format requires."""
    ssz = 512 if version == 3 else 4096
    shift = 9 if version == 3 else 12
    mini = [(n, d) for n, d in streams if len(d) < 4096]
    big = [(n, d) for n, d in streams if len(d) >= 4096]

    sectors = []  # payload sectors in file order
    fat = []

    def add_chain(data):
        count = max(1, (len(data) + ssz - 1) // ssz)
        start = len(sectors)
        for i in range(count):
            sectors.append(data[i * ssz:(i + 1) * ssz].ljust(ssz, b"\0"))
            fat.append(start + i + 1 if i + 1 < count else ENDOFCHAIN)
        return start

    starts = {}
    for n, d in big:
        starts[n] = add_chain(d)

    ministream = b""
    minifat = []
    for n, d in mini:
        if not d:
            starts[n] = ENDOFCHAIN
            continue
        count = (len(d) + 63) // 64
        first = len(ministream) // 64
        ministream += d.ljust(count * 64, b"\0")
        for i in range(count):
            minifat.append(first + i + 1 if i + 1 < count else ENDOFCHAIN)
        starts[n] = first
    root_start = add_chain(ministream) if ministream else ENDOFCHAIN
    minifat_start = ENDOFCHAIN
    minifat_count = 0
    if minifat:
        raw = b"".join(struct.pack("<I", v) for v in minifat)
        raw = raw.ljust(((len(raw) + ssz - 1) // ssz) * ssz, b"\xff")
        minifat_start = add_chain(raw)
        minifat_count = len(raw) // ssz

    # Directory: root, then the streams as a binary search tree ordered the
    # way the format orders names (length first, then upper case).
    names = [n for n, _ in streams]
    order = sorted(range(len(names)), key=lambda i: (len(names[i]), names[i].upper()))
    left = {}
    right = {}

    def build(lo, hi):
        if lo > hi:
            return NOSTREAM
        mid = (lo + hi) // 2
        node = order[mid] + 1
        left[node] = build(lo, mid - 1)
        right[node] = build(mid + 1, hi)
        return node

    root_child = build(0, len(order) - 1)

    def entry(name, kind, l, r, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0"
        e = raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw) if name else 0, kind, 1)
        e += struct.pack("<III", l, r, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
        e += struct.pack("<IQ", start, size)
        return e

    directory = entry("Root Entry", 5, NOSTREAM, NOSTREAM, root_child, root_start, len(ministream))
    for i, (n, d) in enumerate(streams):
        directory += entry(n, 2, left[i + 1], right[i + 1], NOSTREAM, starts[n], len(d))
    per = ssz // 128
    while len(directory) % ssz:
        directory += entry("", 0, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0)
    dir_start = add_chain(directory)
    dir_count = len(directory) // ssz

    # FAT sectors go last; they describe themselves as FATSECT.
    per_fat = ssz // 4
    nfat = 1
    while (len(sectors) + nfat + per_fat - 1) // per_fat > nfat:
        nfat += 1
    assert nfat <= 109
    fat_start = len(sectors)
    fat += [FATSECT] * nfat
    fat += [FREESECT] * (nfat * per_fat - len(fat))
    raw_fat = b"".join(struct.pack("<I", v) for v in fat)
    for i in range(nfat):
        sectors.append(raw_fat[i * ssz:(i + 1) * ssz])

    header = bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, version, 0xFFFE, shift, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", dir_count if version == 4 else 0, nfat, dir_start, 0,
                          4096, minifat_start, minifat_count, ENDOFCHAIN, 0)
    difat = [fat_start + i for i in range(nfat)] + [FREESECT] * (109 - nfat)
    header += b"".join(struct.pack("<I", v) for v in difat)
    header = header.ljust(ssz, b"\0")
    return header + b"".join(sectors)
