#include "xls/xlsindex.h"

#include <algorithm>

namespace {

// Calls `cell(row, offset)` for every cell record from `start`, in order,
// with the same stops and the same rows as SequentialScan and CellSpan.
template <class F> void ForEachCell(const uint8_t* data, size_t size, int64_t start, F cell) {
    if (start < 0)
        return;
    size_t pos = static_cast<size_t>(start);
    uint16_t id = 0, length = 0;
    while (LoadLE(data, size, pos, id) && LoadLE(data, size, pos + 2, length) && id != kIdEof) {
        if (IsCellRecord(id)) {
            if (!RangeInside(size, pos + 4, length))
                return;
            // A cell record names its row and first column in 4 bytes; a
            // MULRK needs at least one 6-byte entry after them.
            uint16_t row = 0;
            if (length >= 4 && (id != kIdMulRk || length >= 12) && LoadLE(data, size, pos + 4, row))
                cell(row, static_cast<uint32_t>(pos));
        }
        pos += 4 + size_t{length};
    }
}

} // namespace

TSheetCells::TSheetCells(const uint8_t* data, size_t size, int64_t start) {
    // One pass keeps the cell records in stream order; writers store rows in
    // order, and then that order is already grouped by row.
    TLargeVector<uint32_t> counts(size_t{65536} + 1, 0);
    size_t rows = 0;
    uint16_t lastRow = 0;
    bool ordered = true;
    // Virtual memory only: a record takes at least 4 bytes.
    Offsets.reserve(size / 4 + 1);
    ForEachCell(data, size, start, [&](uint16_t row, uint32_t offset) {
        Offsets.push_back(offset);
        ++counts[size_t{row} + 1];
        rows = std::max(rows, size_t{row} + 1);
        ordered = ordered && row >= lastRow;
        lastRow = row;
    });
    RowStart.assign(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(rows) + 1);
    counts = TLargeVector<uint32_t>();
    for (size_t r = 0; r < rows; ++r)
        RowStart[r + 1] += RowStart[r];
    if (ordered)
        return;
    // Rows out of order: a stable counting sort by row keeps stream order
    // within each row, so the first match is still the first in the stream.
    TLargeVector<uint32_t> byRow(Offsets.size());
    TLargeVector<uint32_t> next(RowStart.begin(), RowStart.end());
    for (uint32_t offset : Offsets) {
        uint16_t row = 0;
        LoadLE(data, size, size_t{offset} + 4, row);
        byRow[next[row]++] = offset;
    }
    Offsets.swap(byRow);
}

bool TSheetCells::Find(const uint8_t* data, int col, int row, uint32_t& offset) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) + 1 >= RowStart.size())
        return false;
    for (uint32_t k = RowStart[static_cast<size_t>(row)];
         k < RowStart[static_cast<size_t>(row) + 1]; ++k) {
        // The build saw each of these records whole, with its row and first
        // column (and a MULRK with at least one entry): read them directly.
        const uint32_t at = Offsets[k];
        uint16_t id = 0, length = 0, first = 0;
        LoadLE(data + at, 8, 0, id);
        LoadLE(data + at, 8, 2, length);
        LoadLE(data + at, 8, 6, first);
        int last = first;
        if (id == kIdMulRk)
            last = first + (length - 6) / 6 - 1;
        if (col >= first && col <= last) {
            offset = at;
            return true;
        }
    }
    return false;
}

void TLookupIndex::ForgetStrings() {
    Plans.clear();
    Strings.Tables.clear();
}

const TSheetCells& TLookupIndex::CellsFrom(const TWalkContext& context, int64_t start) {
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

bool TLookupIndex::Find(const TWalkContext& context, const TSheetCells& cells,
                        const TStringTable* strings, int col, int row, TCellValue& value) const {
    uint32_t offset = 0;
    if (!cells.Find(context.Data, col, row, offset))
        return false;
    TStreamCursor cursor(context.Data, context.Size, offset);
    TRecord record;
    cursor.ReadRecord(record);
    value = CellValue(context, record, col, cursor, strings);
    return true;
}

bool TLookupIndex::Lookup(const TWalkContext& context, int64_t startPos, int sheet, int col,
                          int row, TCellValue& value) {
    if (context.Level < 4) {
        TStreamCursor cursor(context.Data, context.Size, startPos);
        SkipWorksheetPreamble(cursor);
        return Find(context, CellsFrom(context, cursor.Position()), nullptr, col, row, value);
    }
    auto it = Plans.find(sheet);
    if (it == Plans.end())
        it = Plans.emplace(sheet, MakePlan(context, sheet)).first;
    const TSheetPlan& plan = it->second;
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
