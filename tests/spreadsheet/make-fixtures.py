#!/usr/bin/python3
"""Writes the transactions loader's fixtures into tests/spreadsheet/fixtures/.

The fixtures are committed; run this only to change them:
    /usr/bin/python3 tests/spreadsheet/make-fixtures.py
Needs python3-xlwt and python3-xlrd (Debian packages).

Workbooks look like the account page's transactions download: the first
sheet, a header row, columns A to G (date and time, type, description, refund
amount, payment amount, region, name), newest transaction first.

- transactions.xls with transactions-log.txt (a sent-names log) and
  transactions.expected.txt: what `quillane-batches transactions.xls --log
  transactions-log.txt --batch-size 20` prints. The expectation is computed
  here, by a second implementation of the load's rules over the workbook as
  xlrd reads it back, so the tool and this script check each other.
- transactions.csv (UTF-8) and transactions-1252.csv (Windows-1252): the
  same rows as CSV files with a header row; they give the same output.
- small cases, each built to show one rule; their expected counts and batches
  are written out in the unit tests (loader_fixtures_test.cpp).
- dialects/: the same few transactions as spreadsheet programs save CSV and
  text files (comma, semicolon with decimal commas, tab; UTF-8 with and
  without a byte-order mark, Windows-1252, UTF-16 LE and BE), one with its
  columns in another order, and one file of another shape; csvsource_test.cpp
  holds what each must give.

    /usr/bin/python3 tests/spreadsheet/make-fixtures.py --bench DIR ROWS LOGLINES
writes DIR/bench.xls (ROWS rows, no header), the same rows as DIR/bench.csv,
and DIR/bench-log.txt for the benchmark.
"""
import datetime
import os
import random
import re
import sys

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")

HEADER = ["Date", "Type", "Description", "Debit", "Credit", "Region", "Resident"]
REGIONS = ["Harrowmere", "Saltfen Cove", "Oriel Heights", "Brackwater", "Lumen Sands"]
ITEMS = ["Lantern (boxed)", "Oak Bench v2", "Rain Kiosk", "Tea Set - copy/mod",
         "Garden Gnome HUD", "Driftwood Sign", "Copper Kettle", "Moss Rug"]
FIRST = ["Ava", "Ben", "Cid", "Dara", "Eli", "Fenna", "Gus", "Hale", "Ines", "Jory",
         "Kit", "Lio", "Mira", "Nell", "Otto", "Pim", "Quin", "Rhea", "Sol", "Tova"]
LAST = ["Sample", "Example", "Quenby", "Marsh", "Holloway", "Brightwater", "Fenwick",
        "Lark", "Resident", "Vantongeren"]

DATE_STYLE = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")


# ------------------------------------------------------------------ writing

def save(name, rows, header=True, folder=OUT, extra_sheet=None):
    """rows: lists of 7 values (None leaves the cell out); a datetime becomes a
    date cell, a number a number cell, a str a text cell."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Transactions")
    r0 = 0
    if header:
        for c, title in enumerate(HEADER):
            ws.write(0, c, title)
        r0 = 1
    for i, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                ws.write(r0 + i, c, value, DATE_STYLE)
            else:
                ws.write(r0 + i, c, value)
    if extra_sheet:
        ws2 = wb.add_sheet("Notes")
        for i, row in enumerate(extra_sheet):
            for c, value in enumerate(row):
                ws2.write(i, c, value)
    path = os.path.join(folder, name)
    wb.save(path)
    return path


def csv_field(value, quote_all=False, cents=False):
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        text = value.strftime("%Y-%m-%d %H:%M:%S")
    elif isinstance(value, (int, float)):
        return "%.2f" % value if cents else repr(value)
    else:
        text = str(value)
    if quote_all or any(c in text for c in ',"\r\n'):
        text = '"' + text.replace('"', '""') + '"'
    return text


def save_csv(name, rows, encoding, line_end, quote_all=False, cents=False):
    """The rows of save() as a CSV file with a header row."""
    lines = [",".join(csv_field(t, quote_all) for t in HEADER)]
    for row in rows:
        lines.append(",".join(csv_field(v, quote_all, cents) for v in row))
    path = os.path.join(OUT, name)
    with open(path, "wb") as f:
        f.write("".join(line + line_end for line in lines).encode(encoding))
    return path


class CsvSheet:
    """A CSV file read by Python's csv module, looking like an xlrd sheet:
    a field that is a decimal number is a number cell, as a spreadsheet
    reads it."""

    class Cell:
        def __init__(self, ctype, value):
            self.ctype, self.value = ctype, value

    def __init__(self, path, encoding):
        import csv
        with open(path, newline="", encoding=encoding) as f:
            self.rows = list(csv.reader(f))
        self.nrows = len(self.rows)
        self.ncols = max((len(r) for r in self.rows), default=0)

    def cell(self, row, col):
        fields = self.rows[row]
        text = fields[col] if col < len(fields) else ""
        if text == "":
            return self.Cell(xlrd.XL_CELL_EMPTY, "")
        if re.fullmatch(r"[\x00- ]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?[\x00- ]*", text):
            return self.Cell(xlrd.XL_CELL_NUMBER, float(text))
        return self.Cell(xlrd.XL_CELL_TEXT, text)


class Clock:
    """Newest first: every row a little earlier than the one above."""

    def __init__(self, start=datetime.datetime(2009, 11, 30, 22, 15, 0)):
        self.t = start

    def next(self, rng=None):
        step = rng.randint(3, 400) if rng else 7
        self.t -= datetime.timedelta(minutes=step)
        return self.t


def sale(clock, name, amount=150, item="Lantern (boxed)", region="Harrowmere"):
    return [clock.next(), "Object Sale", item, None, amount, region, name]


def payment(clock, name, amount):
    return [clock.next(), "Payment", "Payment from " + str(name).strip(), None, amount, None, name]


def object_pays(clock, name, amount):
    return [clock.next(), "Object Pays", "Refund", amount, None, "Harrowmere", name]


def other(clock, kind, amount=0):
    return [clock.next(), kind, kind, amount, None, None, None]


def avatar(i):
    return "%s %s" % (FIRST[i % len(FIRST)], LAST[(i // len(FIRST)) % len(LAST)])


# ------------------------------------------------------------------ the rules, again

def cell_text(sheet, row, col):
    if row >= sheet.nrows or col >= sheet.ncols:
        return ""
    cell = sheet.cell(row, col)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        text = ""
    elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        text = ("%.15G" % cell.value)
        text = re.sub(r"E([+-])0*(\d)", lambda m: "E" + ("-" if m.group(1) == "-" else "") + m.group(2), text)
        if cell.value == 0:
            text = "0"
    else:
        text = str(cell.value)
    return text.strip("".join(chr(c) for c in range(33)))


def to_int(text):
    if not re.fullmatch(r"[+-]?[0-9]+", text):
        return 0
    value = int(text)
    return value if -2**31 <= value < 2**31 else 0


def expected_output(xls_path, log_path, batch_size, sheet=None):
    """The lines quillane-batches prints for the workbook (or the given
    sheet) and log."""
    if sheet is None:
        sheet = xlrd.open_workbook(xls_path).sheet_by_index(0)
    blanks = "".join(chr(c) for c in range(33))
    with open(log_path, "rb") as f:
        log = f.read().decode("utf-8")
    entries = log.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if entries and entries[-1] == "":
        entries.pop()
    known = set(e.strip(blanks) for e in entries)
    lines = ["Loading previously sent invites...",
             "%d previously sent invites found." % len(entries),
             "Loading spreadsheet...", "Counting transactions..."]
    count = 0
    while cell_text(sheet, count, 1):
        count += 1
    lines += ["%d transactions found." % count, "Reading spreadsheet..."]
    refunds = nonsales = dupes = 0
    r_amount, r_name = 0, ""
    taken = []
    for row in range(count):
        kind = cell_text(sheet, row, 1)
        refund = to_int(cell_text(sheet, row, 3))
        pay = to_int(cell_text(sheet, row, 4))
        name = cell_text(sheet, row, 6)
        cls = "non-sale"
        if kind == "Object Sale":
            cls = "taken"
        elif kind == "Payment" and pay >= 1:
            if pay == r_amount and name == r_name:
                cls = "refund"
                r_name = ""
            else:
                cls = "taken"
        if cls == "refund":
            refunds += 1
        elif cls == "non-sale":
            nonsales += 1
        if kind == "Object Pays" and refund > 0:
            r_amount, r_name = refund, name
        if cls == "taken":
            if name in known:
                dupes += 1
            else:
                taken.append(name)
                known.add(name)
    batches = [",".join(taken[i:i + batch_size]) for i in range(0, len(taken), batch_size)]
    assert refunds + nonsales + dupes + len(taken) == count
    total = len(taken)
    lines += ["%d refunded items (excluded)" % refunds,
              "%d non-sales (excluded)" % nonsales,
              "%d dupes/already sent (excluded)" % dupes,
              "1 avatar name found." if total == 1 else "%d avatar names found." % total,
              ("1 batch of %d names created." % total) if len(batches) == 1
              else "%d batches of %d names created." % (len(batches), batch_size),
              "Completed."]
    return lines + batches, dict(refunds=refunds, nonsales=nonsales, dupes=dupes, total=total,
                                 count=count, batches=len(batches))


# ------------------------------------------------------------------ the realistic workbook

def realistic():
    rng = random.Random(20091130)
    clock = Clock()
    buyers = [avatar(i) for i in range(200)]
    rows = []
    refunds_to_come = []  # (name, amount): their payments lie further down
    while len(rows) < 420:
        roll = rng.random()
        if refunds_to_come and roll < 0.08:
            name, amount = refunds_to_come.pop(0)
            rows.append(payment(clock, name, amount))
        elif roll < 0.72:
            name = rng.choice(buyers)
            if rng.random() < 0.05:
                name = name + "  "  # blanks after a name do not matter
            rows.append(sale(clock, name, rng.choice([50, 95, 150, 300, 1200]),
                             rng.choice(ITEMS), rng.choice(REGIONS)))
        elif roll < 0.84:
            name = rng.choice(buyers)
            amount = rng.choice([0, 25, 100, 250])
            rows.append(payment(clock, name, amount))
        elif roll < 0.90:
            # A refund: the "Object Pays" row is newer, so it stands above the
            # payment it gives back.
            name = rng.choice(buyers)
            amount = rng.choice([100, 250, 400])
            rows.append(object_pays(clock, name, amount))
            refunds_to_come.append((name, amount))
        else:
            rows.append(other(clock, rng.choice(["Land Fee", "Upload Fee", "Group Join",
                                                 "Stipend"]), rng.choice([0, 10, 319])))
    # A payment in fractions and one given as text: both are no sale.
    rows.insert(17, payment(clock, buyers[3], 12.5))
    rows.insert(40, payment(clock, buyers[9], "abc"))
    # A refund whose "Object Pays" row lies below its payment: the payment stays.
    rows.insert(60, payment(clock, "Tova Lark", 100))
    rows.insert(61, object_pays(clock, "Tova Lark", 100))
    # Text that CSV must quote (commas, quotes, a line break), a price in
    # euros for Windows-1252's 0x80, and names beyond ASCII, one of them in
    # the log.
    rows.insert(80, sale(clock, "Ren\u00e9e Marsh", item='Lantern, "boxed"\nGift \u2013 5 \u20ac off'))
    rows.insert(120, sale(clock, "Zo\u00eb Quenby", item="Caf\u00e9 Sign"))
    dates = Clock()
    for row in rows:
        row[0] = dates.next(rng)
    path = save("transactions.xls", rows, extra_sheet=[["not read"], ["Object Sale"]])
    # The same transactions as the account page's CSV download might give
    # them: UTF-8 with a byte-order mark, CR LF and every text quoted; and an
    # older spreadsheet's save, Windows-1252 with LF and amounts with cents.
    csv_path = save_csv("transactions.csv", rows, "utf-8-sig", "\r\n", quote_all=True)
    csv1252_path = save_csv("transactions-1252.csv", rows, "cp1252", "\n", cents=True)

    log_names = [buyers[i] for i in range(0, 160, 7)]
    log_lines = (log_names[:10] + ["", "  " + buyers[150] + " ", buyers[1].upper()] + log_names[10:]
                 + ["Zo\u00eb Quenby"])
    log_path = os.path.join(OUT, "transactions-log.txt")
    with open(log_path, "wb") as f:
        f.write("".join(line + "\r\n" for line in log_lines).encode("utf-8"))

    lines, counts = expected_output(path, log_path, 20)
    with open(os.path.join(OUT, "transactions.expected.txt"), "wb") as f:
        f.write("".join(line + "\n" for line in lines).encode("utf-8"))
    print("transactions.xls:", counts)
    # Python's own CSV reader over the two CSV files must give the same.
    for p, encoding in ((csv_path, "utf-8-sig"), (csv1252_path, "cp1252")):
        assert expected_output(p, log_path, 20, CsvSheet(p, encoding))[0] == lines, p


# ------------------------------------------------------------------ dialects

def dialects():
    import csv
    import io
    folder = os.path.join(OUT, "dialects")
    os.makedirs(folder, exist_ok=True)
    # Title row, then: a refund and its payment, a sale with a description
    # that needs quotes in every dialect (and a character beyond the BMP, a
    # surrogate pair in UTF-16), a payment in fractions, a payment with cents,
    # a sale.
    rows = [
        ["2026-03-01 10:00:00", "Object Pays", "Refund", 100, None, "Harrowmere", "Ava Sample"],
        ["2026-03-01 09:00:00", "Payment", "Payment from Ava Sample", None, 100, None, "Ava Sample"],
        ["2026-03-01 08:00:00", "Object Sale", 'Lantern; boxed, "gift"\tlit \U0001F56F', None, 150,
         "Harrowmere", "Zo\u00eb Lark"],
        ["2026-03-01 07:00:00", "Payment", "Payment from Ben Example", None, 12.5, None, "Ben Example"],
        ["2026-03-01 06:00:00", "Payment", "Payment from Cid Third", None, 25.0, None, "Cid Third"],
        ["2026-03-01 05:00:00", "Object Sale", "Oak Bench v2", None, 150, "Brackwater", "Dara Marsh"],
    ]

    def text(value, decimal_comma):
        if value is None:
            return ""
        if isinstance(value, float):
            value = "%.2f" % value
            return value.replace(".", ",") if decimal_comma else value
        return str(value)

    def write(name, table, delimiter, encoding, bom="", decimal_comma=False, quote_all=False,
              line_end="\r\n"):
        out = io.StringIO()
        writer = csv.writer(out, delimiter=delimiter, lineterminator=line_end,
                            quoting=csv.QUOTE_ALL if quote_all else csv.QUOTE_MINIMAL)
        for row in table:
            writer.writerow([text(v, decimal_comma) for v in row])
        data = (bom + out.getvalue()).encode(encoding)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        # Python's reader gives the rows back.
        with open(path, newline="", encoding="utf-16" if bom and encoding.startswith("utf-16")
                  else "utf-8-sig" if encoding == "utf-8" else encoding) as f:
            back = list(csv.reader(f, delimiter=delimiter))
        assert back == [[text(v, decimal_comma) for v in row] for row in table], name

    titled = [HEADER] + rows
    write("comma.csv", titled, ",", "utf-8", line_end="\n")
    write("comma-bom.csv", titled, ",", "utf-8", bom="\ufeff", quote_all=True)
    write("semicolon.csv", titled, ";", "utf-8", bom="\ufeff", decimal_comma=True)
    # Text that is not valid UTF-8: the character beyond Windows-1252 goes.
    write("semicolon-1252.csv", [[str(v).replace("\U0001F56F", "*") if isinstance(v, str) else v
                                  for v in row] for row in titled], ";", "cp1252",
          decimal_comma=True)
    write("tab-utf16le.txt", titled, "\t", "utf-16-le", bom="\ufeff")
    write("tab-utf16be.txt", titled, "\t", "utf-16-be", bom="\ufeff", decimal_comma=True)
    # Columns named by the title row, in another order and fewer of them.
    order = [6, 4, 1, 3, 0]
    write("reordered.csv", [[row[i] for i in order] for row in titled], ";", "utf-8",
          decimal_comma=True)
    # A list of another kind: no type in column B, no titles to go by.
    write("contacts.csv", [["Name", "Email", "Group"], ["Ava Sample", "ava@example.org", "Friends"],
                           ["Ben Example", "ben@example.org", "Shop"]], ",", "utf-8")


# ------------------------------------------------------------------ small cases

def small_cases():
    c = Clock()
    # An empty first sheet; the second sheet's rows are never read.
    save("empty.xls", [], header=False, extra_sheet=[["", "Object Sale", "", "", "", "", "Ava Sample"]])
    save("one-name.xls", [sale(c, "Ava Sample")])
    save("twenty.xls", [sale(c, avatar(i)) for i in range(20)])
    save("forty-five.xls", [sale(c, avatar(i)) for i in range(45)])
    # "Object Pays" above its payment refunds it; below, the payment is taken.
    save("refund-order.xls", [
        object_pays(c, "Ava Sample", 100),
        payment(c, "Ava Sample", 100),
        payment(c, "Ben Example", 100),
        object_pays(c, "Ben Example", 100),
    ])
    # One "Object Pays" refunds one payment: a second one of the same amount
    # from the same name is a sale again; a refund of another amount matches
    # nothing.
    save("second-payment.xls", [
        object_pays(c, "Ava Sample", 100),
        payment(c, "Ava Sample", 100),
        payment(c, "Ava Sample", 100),
        object_pays(c, "Cid Third", 50),
        payment(c, "Cid Third", 60),
    ])
    # Empty name cells: no names, so non-sales.
    save("empty-names.xls", [
        sale(c, None),
        sale(c, "Ava Sample"),
        sale(c, "   "),
        sale(c, "Ben Example"),
    ])
    # Amounts that are no whole numbers, as numbers and as text.
    save("fractional-amounts.xls", [
        payment(c, "Ava Sample", 99.5),
        payment(c, "Ben Example", "12.0"),
        payment(c, "Cid Third", " 30 "),
        payment(c, "Dara Marsh", 0),
        payment(c, "Eli Lark", -40),
        sale(c, "Fenna Quenby", 0.25),
        object_pays(c, "Gus Holloway", 7.5),
        payment(c, "Gus Holloway", 7),
    ])
    # Names that differ from a log entry only in case or inner blanks are new;
    # blanks at the ends do not matter. The log is written by the test.
    save("log-variants.xls", [
        sale(c, "ava sample"),
        sale(c, "Ava  Sample"),
        sale(c, "  Ava Sample  "),
        sale(c, "Ben Example"),
    ])
    # An empty type cell ends the table; a type of blanks only counts as empty.
    save("ended-table.xls", [
        sale(c, "Ava Sample"),
        sale(c, "Ben Example"),
        [c.next(), "   ", "", None, 100, None, "Cid Third"],
        sale(c, "Dara Marsh"),
        sale(c, "Eli Lark"),
    ])


# ------------------------------------------------------------------ benchmark input

def bench(folder, rows, log_lines):
    """A full sheet of sales, refunds and payments, and a long log: no header,
    so every row is a transaction. Written row by row to keep it quick."""
    rng = random.Random(65536)
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Transactions")
    names = ["%s %s%d" % (FIRST[i % 20], LAST[i % 10], i) for i in range(50000)]
    refunded = None  # the name of the last "Object Pays" row
    csv_lines = []
    for r in range(rows):
        roll = rng.random()
        name = rng.choice(names)
        if roll < 0.8:
            kind, d, e = "Object Sale", None, 150
        elif roll < 0.9:
            kind, d, e = "Payment", None, rng.choice([0, 100])
            if refunded and rng.random() < 0.5:
                name, refunded = refunded, None
        elif roll < 0.95:
            kind, d, e = "Object Pays", 100, None
            refunded = name
        else:
            kind, d, e = "Land Fee", None, None
        ws.write(r, 0, 40000 + r / 1000.0)
        ws.write(r, 1, kind)
        ws.write(r, 2, "Item %d" % (r % 97))
        if d is not None:
            ws.write(r, 3, d)
        if e is not None:
            ws.write(r, 4, e)
        ws.write(r, 5, REGIONS[r % len(REGIONS)])
        ws.write(r, 6, name)
        csv_lines.append(",".join(csv_field(v) for v in [40000 + r / 1000.0, kind, "Item %d" % (r % 97), d, e,
                                                          REGIONS[r % len(REGIONS)], name]))
    wb.save(os.path.join(folder, "bench.xls"))
    with open(os.path.join(folder, "bench.csv"), "wb") as f:
        f.write("".join(line + "\r\n" for line in csv_lines).encode("utf-8"))
    with open(os.path.join(folder, "bench-log.txt"), "wb") as f:
        f.write("".join(rng.choice(names) + "\r\n" for _ in range(log_lines)).encode("utf-8"))


def main():
    global xlrd
    if len(sys.argv) == 5 and sys.argv[1] == "--bench":
        bench(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        return
    import xlrd as xlrd_module
    xlrd = xlrd_module
    os.makedirs(OUT, exist_ok=True)
    realistic()
    small_cases()
    dialects()


xlrd = None

if __name__ == "__main__":
    main()
