#include "xls/xlsindex.h"

#include <algorithm>

namespace {

// Calls `cell(row, offset)` for every cell record from `start`, in order,
// with the same stops as SequentialScan.
template <class F> void ForEachCell(const uint8_t* data, size_t size, int64_t start, F cell) {
    if (start < 0)
        return;
    size_t pos = static_cast<size_t>(start);
    TRecord record;
    uint16_t row = 0;
    int64_t firstCol = 0, lastCol = 0;
    while (LoadLE(data, size, pos, record.Id) && LoadLE(data, size, pos + 2, record.Length) &&
           record.Id != kIdEof) {
        if (IsCellRecord(record.Id)) {
            if (!RangeInside(size, pos + 4, record.Length))
                return;
            record.Offset = static_cast<int64_t>(pos);
            record.Data = data + pos + 4;
            if (CellSpan(record, row, firstCol, lastCol))
                cell(row, static_cast<uint32_t>(pos));
        }
        pos += 4 + size_t{record.Length};
    }
}

} // namespace

TSheetCells::TSheetCells(const uint8_t* data, size_t size, int64_t start) {
    // Two passes, counting then filling, so that nothing larger than the
    // result is ever held.
    TLargeVector<uint32_t> counts(size_t{65536} + 1, 0);
    size_t rows = 0;
    ForEachCell(data, size, start, [&](uint16_t row, uint32_t) {
        ++counts[size_t{row} + 1];
        rows = std::max(rows, size_t{row} + 1);
    });
    RowStart.assign(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(rows) + 1);
    counts = TLargeVector<uint32_t>();
    for (size_t r = 0; r < rows; ++r)
        RowStart[r + 1] += RowStart[r];
    Offsets.resize(RowStart[rows]);
    TLargeVector<uint32_t> next(RowStart.begin(), RowStart.end());
    ForEachCell(data, size, start,
                [&](uint16_t row, uint32_t offset) { Offsets[next[row]++] = offset; });
}

bool TSheetCells::Find(const uint8_t* data, int col, int row, uint32_t& offset) const {
    if (row < 0 || static_cast<size_t>(row) + 1 >= RowStart.size())
        return false;
    TRecord record;
    for (uint32_t k = RowStart[static_cast<size_t>(row)];
         k < RowStart[static_cast<size_t>(row) + 1]; ++k) {
        const uint32_t at = Offsets[k];
        // Every offset here is a whole record: the build checked it.
        LoadLE(data + at, 4, 0, record.Id);
        LoadLE(data + at, 4, 2, record.Length);
        record.Offset = at;
        record.Data = data + at + 4;
        if (CellMatches(record, col, row)) {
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
