#include "xls/xlsindex.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Whether a whole record, seen with its header, names a cell: its row and
// first column in 4 bytes, and for a MULRK at least one 6-byte entry after
// them. The same records as CellSpan takes.
inline bool LongEnoughForCell(uint16_t id, uint16_t length) {
    return length >= 4 && (id != kIdMulRk || length >= 12);
}
inline bool NamesCell(uint16_t id, uint16_t length) {
    return IsCellRecord(id) && LongEnoughForCell(id, length);
}

// A record met by the cell walk.
struct TWalkRecord {
    uint16_t Id;
    uint16_t Length;
    bool NamesCell; // a cell record long enough to name its cell
};

// The record at `pos` as the cell walk sees it, or nothing where the walk
// stops: the EOF record, a header past the data, or a cell record cut short.
// Other records may run past the data; the next step then stops.
inline std::optional<TWalkRecord> WalkRecordAt(const uint8_t* data, size_t size, size_t pos) {
    if (pos > size || size - pos < 4)
        return std::nullopt;
    const uint16_t id = LoadLEUnchecked<uint16_t>(data + pos);
    const uint16_t length = LoadLEUnchecked<uint16_t>(data + pos + 2);
    if (id == kIdEof)
        return std::nullopt;
    const bool cell = IsCellRecord(id);
    if (cell && !RangeInside(size, pos + 4, length))
        return std::nullopt;
    return TWalkRecord{id, length, cell && LongEnoughForCell(id, length)};
}

// Calls `cell(id, length, offset)` for every cell record from `start` that
// names a cell, in order, with the same stops as SequentialScan and the same
// records as CellSpan, until it returns false.
template <class F> void ForEachCell(const uint8_t* data, size_t size, int64_t start, F cell) {
    if (start < 0)
        return;
    size_t pos = static_cast<size_t>(start);
    while (const auto record = WalkRecordAt(data, size, pos)) {
        if (record->NamesCell && !cell(record->Id, record->Length, static_cast<uint32_t>(pos)))
            return;
        pos += 4 + size_t{record->Length};
    }
}

// The last column of a record that names a cell.
inline int LastColumn(uint16_t id, uint16_t length, int first) {
    return id == kIdMulRk ? first + (length - 6) / 6 - 1 : first;
}

// Shared strings are nearly all plain 8-bit or UTF-16 text wholly inside
// their record. From `from`, steps over `skip` such strings and decodes the
// next into `out`; false, `out` undefined, when any of them is another kind
// (the general reading then does it all).
bool PlainSharedString(const TWalkContext& context, TStringTable::TSpot from, size_t skip,
                       std::string& out, TStringTable::TSpot& next) {
    const size_t end = std::min<size_t>(from.RecordEnd, context.Size);
    size_t pos = from.Pos;
    for (size_t k = 0;; ++k) {
        if (pos > end || end - pos < 3)
            return false;
        const uint8_t* header = context.Data + pos;
        const uint16_t chars = LoadLEUnchecked<uint16_t>(header);
        const uint8_t option = header[2];
        const size_t bytes = option ? size_t{2} * chars : chars;
        if (option > 1 || bytes > end - pos - 3)
            return false;
        if (k == skip) {
            out.clear();
            TTextBuilder text(context.SharedStringTarget->Get(), out);
            if (option == 0)
                text.Add8(header + 3, chars, false);
            else
                text.Add16(header + 3, chars);
            text.Finish();
            next = {static_cast<uint32_t>(pos + 3 + bytes), from.RecordEnd};
            return true;
        }
        pos += 3 + bytes;
    }
}

// A shared string's text through the table's recent strings, as SharedString
// gives it, reading on from the last string decoded where it can.
const std::string& IndexedSharedString(const TWalkContext& context, const TStringTable& table,
                                       size_t index) {
    TStringTable::TRecent& recent = table.Recent(index);
    if (recent.Index == index)
        return recent.Text;
    recent.Index = SIZE_MAX;
    const size_t stride = TStringTable::kStride;
    TStringTable::TNext& next = table.Next();
    TStringTable::TSpot from = table.Checkpoint(index / stride);
    size_t skip = index % stride;
    if (next.Index <= index && next.Index >= index - skip) {
        from = next.At;
        skip = index - next.Index;
    }
    TStringTable::TSpot after;
    if (!PlainSharedString(context, from, skip, recent.Text, after)) {
        recent.Text.clear();
        after = ReadSharedString(context, from, skip, recent.Text);
    }
    next.Index = index + 1;
    next.At = after;
    recent.Index = index;
    return recent.Text;
}

// The values of the common cell records, read straight from a record that
// the index saw whole. False, `value` untouched, for anything else and for
// every record that the general code would refuse.
bool QuickCellValue(const TWalkContext& context, uint32_t offset, int col,
                    const TStringTable* strings, TCellValue& value) {
    const uint8_t* header = context.Data + offset;
    const uint16_t id = LoadLEUnchecked<uint16_t>(header);
    const uint16_t length = LoadLEUnchecked<uint16_t>(header + 2);
    const uint8_t* body = header + 4;
    switch (id) {
    case kIdNumber:
        if (length < 14)
            return false;
        value.SetNumber(LoadLEUnchecked<double>(body + 6));
        return true;
    case kIdRk:
    case kIdRkB3:
        if (length < 10)
            return false;
        value.SetNumber(RkNumber(LoadLEUnchecked<uint32_t>(body + 6)));
        return true;
    case kIdMulRk: {
        const size_t at = 6 + 6 * static_cast<size_t>(col - LoadLEUnchecked<uint16_t>(body + 2));
        if (at + 4 > length)
            return false;
        value.SetNumber(RkNumber(LoadLEUnchecked<uint32_t>(body + at)));
        return true;
    }
    case kIdLabelSst: {
        if (length < 10 || !strings)
            return false;
        const uint32_t index = LoadLEUnchecked<uint32_t>(body + 6);
        if (index >= strings->size())
            return false;
        value.SetText(IndexedSharedString(context, *strings, index));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

TSheetCells::TSheetCells(const uint8_t* data, size_t size, int64_t start)
    : Data(data), Size(size), Start(start) {
    // Left uninitialised: only the rows up to the last one are written, and
    // the pages past them are never touched.
    RowBegin.resize(size_t{65536} + 1);
    ScanPos = start < 0 ? size : static_cast<size_t>(start);
}

void TSheetCells::ScanInOrder(int row) {
    size_t pos = ScanPos;
    while (const auto record = WalkRecordAt(Data, Size, pos)) {
        const uint16_t id = record->Id;
        const uint16_t length = record->Length;
        if (record->NamesCell) {
            const int cellRow = LoadLEUnchecked<uint16_t>(Data + pos + 4);
            const int first = LoadLEUnchecked<uint16_t>(Data + pos + 6);
            if (cellRow != OpenRow) {
                if (cellRow < OpenRow) {
                    Ordered = false;
                    RowBegin = TLargeVector<uint32_t>();
                    BuildByRow();
                    return;
                }
                if (OpenRow >= 0)
                    RowBegin[static_cast<size_t>(OpenRow)] |= OpenSorted;
                // The rows without cells before this one get empty ranges.
                for (int r = OpenRow + 1; r <= cellRow; ++r)
                    RowBegin[static_cast<size_t>(r)] = static_cast<uint32_t>(pos);
                Complete = static_cast<size_t>(cellRow);
                OpenRow = cellRow;
                OpenLastCol = -1;
                OpenSorted = kSortedRow;
            }
            if (first <= OpenLastCol)
                OpenSorted = 0;
            OpenLastCol = LastColumn(id, length, first);
            OpenEnd = static_cast<uint32_t>(pos + 4 + length);
        }
        pos += 4 + size_t{length};
        if (Complete > static_cast<size_t>(row)) {
            ScanPos = pos;
            return;
        }
    }
    // The end: the last row ends after its last cell record.
    if (OpenRow >= 0)
        RowBegin[static_cast<size_t>(OpenRow)] |= OpenSorted;
    RowBegin[static_cast<size_t>(OpenRow + 1)] = OpenEnd;
    Complete = static_cast<size_t>(OpenRow + 1);
    RowBegin.resize(Complete + 1);
    Scanned = true;
}

void TSheetCells::BuildByRow() {
    TLargeVector<uint32_t> counts(size_t{65536} + 1, 0);
    size_t rows = 0;
    // Virtual memory only: a record takes at least 4 bytes.
    Offsets.reserve(Size / 4 + 1);
    ForEachCell(Data, Size, Start, [&](uint16_t, uint16_t, uint32_t offset) {
        const uint16_t row = LoadLEUnchecked<uint16_t>(Data + offset + 4);
        Offsets.push_back(offset);
        ++counts[size_t{row} + 1];
        rows = std::max(rows, size_t{row} + 1);
        return true;
    });
    RowStart.assign(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(rows) + 1);
    counts = TLargeVector<uint32_t>();
    for (size_t r = 0; r < rows; ++r)
        RowStart[r + 1] += RowStart[r];
    // A stable counting sort by row keeps stream order within each row, so
    // the first match is still the first in the stream.
    TLargeVector<uint32_t> byRow(Offsets.size());
    TLargeVector<uint32_t> next(RowStart.begin(), RowStart.end());
    for (uint32_t offset : Offsets)
        byRow[next[LoadLEUnchecked<uint16_t>(Data + offset + 4)]++] = offset;
    Offsets.swap(byRow);
}

bool TSheetCells::Find(int col, int row, uint32_t& offset) {
    if (row < 0 || col < 0)
        return false;
    const size_t r = static_cast<size_t>(row);
    if (Ordered && !Scanned && r >= Complete)
        ScanInOrder(row);
    // The index saw each of these records whole: they are read directly.
    if (Ordered) {
        if (r < Complete) {
            const uint32_t begin = RowBegin[r];
            const uint32_t end = RowBegin[r + 1] & ~kSortedRow;
            const bool sorted = begin & kSortedRow;
            uint32_t at = begin & ~kSortedRow;
            if (sorted && Hint.Row == row && col >= Hint.First)
                at = col > Hint.Last ? Hint.Next : Hint.At;
            for (; at < end; at += 4 + LoadLEUnchecked<uint16_t>(Data + at + 2)) {
                const uint16_t id = LoadLEUnchecked<uint16_t>(Data + at);
                const uint16_t length = LoadLEUnchecked<uint16_t>(Data + at + 2);
                if (!NamesCell(id, length))
                    continue;
                const int first = LoadLEUnchecked<uint16_t>(Data + at + 6);
                if (col < first) {
                    if (sorted)
                        break;
                    continue;
                }
                const int last = LastColumn(id, length, first);
                if (col <= last) {
                    // Every record before this one has been seen: it is
                    // the first to hold the cell.
                    Hint = {row, first, last, at, at + 4 + length};
                    offset = at;
                    return true;
                }
            }
        }
        // Nothing found holds only once no later record can hold the cell:
        // all of them indexed, and in order.
        if (!Scanned)
            ScanInOrder(INT_MAX);
        if (Ordered)
            return false;
    }
    if (r + 1 >= RowStart.size())
        return false;
    for (uint32_t k = RowStart[r]; k < RowStart[r + 1]; ++k) {
        const uint32_t at = Offsets[k];
        const uint16_t id = LoadLEUnchecked<uint16_t>(Data + at);
        const uint16_t length = LoadLEUnchecked<uint16_t>(Data + at + 2);
        const int first = LoadLEUnchecked<uint16_t>(Data + at + 6);
        if (col >= first && col <= LastColumn(id, length, first)) {
            offset = at;
            return true;
        }
    }
    return false;
}

void TLookupIndex::ForgetStrings() {
    Plans.clear();
    LastPlan = nullptr;
    Strings.Tables.clear();
}

TSheetCells& TLookupIndex::CellsFrom(const TWalkContext& context, int64_t start) {
    auto& cells = Sheets[start];
    if (!cells)
        cells = std::make_unique<TSheetCells>(context.Data, context.Size, start);
    return *cells;
}

TLookupIndex::TSheetPlan TLookupIndex::MakePlan(const TWalkContext& context, int sheet) {
    TSheetPlan plan;
    try {
        TStreamCursor cursor(context.Data, context.Size, 0);
        plan.Globals = WalkGlobals(context, cursor, sheet, &Strings);
        if (!plan.Globals.Found)
            return plan;
        SkipSheetBof(cursor, plan.Globals);
        plan.Kind = TSheetPlan::pkCells;
        plan.Cells = &CellsFrom(context, cursor.Position());
    } catch (const EXLSError& e) {
        // What fails here fails every lookup of the sheet the same way.
        plan = TSheetPlan();
        plan.Kind = TSheetPlan::pkError;
        plan.Error = e.what();
    }
    return plan;
}

bool TLookupIndex::Find(const TWalkContext& context, TSheetCells& cells,
                        const TStringTable* strings, int col, int row, TCellValue& value) {
    uint32_t offset = 0;
    if (!cells.Find(col, row, offset))
        return false;
    if (QuickCellValue(context, offset, col, strings, value))
        return true;
    TStreamCursor cursor(context.Data, context.Size, offset);
    TRecord record;
    cursor.ReadRecord(record);
    value = CellValue(context, record, col, cursor, strings);
    return true;
}

bool TLookupIndex::LookupFirst(const TWalkContext& context, int64_t startPos, int sheet, int col,
                               int row, TCellValue& value) {
    if (context.Level < 4) {
        if (!LastWorksheet || LastStart != startPos) {
            TStreamCursor cursor(context.Data, context.Size, startPos);
            SkipWorksheetPreamble(cursor);
            LastWorksheet = &CellsFrom(context, cursor.Position());
            LastStart = startPos;
        }
        return Find(context, *LastWorksheet, nullptr, col, row, value);
    }
    if (!LastPlan || LastSheet != sheet) {
        auto it = Plans.find(sheet);
        if (it == Plans.end())
            it = Plans.emplace(sheet, MakePlan(context, sheet)).first;
        LastPlan = &it->second;
        LastSheet = sheet;
    }
    const TSheetPlan& plan = *LastPlan;
    switch (plan.Kind) {
    case TSheetPlan::pkError:
        throw EXLSError(plan.Error);
    case TSheetPlan::pkNotFound:
        return false;
    case TSheetPlan::pkCells:
        break;
    }
    return Find(context, *plan.Cells, plan.Globals.Strings.get(), col, row, value);
}
