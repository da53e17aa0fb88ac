#include "xls/xlsindex.h"

#include <algorithm>
#include <climits>

TSheetCells::TSheetCells(const uint8_t* data, size_t size, int64_t start)
    : Data(data), Size(size), Start(start < 0 ? static_cast<int64_t>(size) : start) {
    // Left uninitialised: only the rows up to the last one are written, and
    // the pages past them are never touched.
    RowBegin.resize(size_t{65536} + 1);
    ScanPos = Start;
}

void TSheetCells::ScanInOrder(int row) {
    TStreamCursor cursor(Data, Size, ScanPos);
    TRecord record;
    TCellSpan span;
    while (NextCell(cursor, record, span)) {
        const int cellRow = span.Row;
        const auto pos = static_cast<uint32_t>(record.Offset);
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
                RowBegin[static_cast<size_t>(r)] = pos;
            Complete = cellRow;
            OpenRow = cellRow;
            OpenLastCol = -1;
            OpenSorted = kSortedRow;
        }
        if (span.First <= OpenLastCol)
            OpenSorted = 0;
        OpenLastCol = static_cast<int>(span.Last);
        OpenEnd = static_cast<uint32_t>(cursor.Position());
        if (Complete > static_cast<size_t>(row)) {
            ScanPos = cursor.Position();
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
    TLargeVector<uint16_t> recordRows;
    recordRows.reserve(Size / 4 + 1);
    TStreamCursor cursor(Data, Size, Start);
    TRecord record;
    TCellSpan span;
    while (NextCell(cursor, record, span)) {
        const uint16_t row = span.Row;
        Offsets.push_back(static_cast<uint32_t>(record.Offset));
        recordRows.push_back(row);
        ++counts[size_t{row} + 1];
        rows = std::max(rows, size_t{row} + 1);
    }
    RowStart.assign(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(rows) + 1);
    counts = TLargeVector<uint32_t>();
    for (size_t r = 0; r < rows; ++r)
        RowStart[r + 1] += RowStart[r];
    // A stable counting sort by row keeps stream order within each row, so
    // the first match is still the first in the stream.
    TLargeVector<uint32_t> byRow(Offsets.size());
    TLargeVector<uint32_t> next(RowStart.begin(), RowStart.end());
    for (size_t k = 0; k < Offsets.size(); ++k)
        byRow[next[recordRows[k]]++] = Offsets[k];
    Offsets.swap(byRow);
}

bool TSheetCells::Find(int col, int row, uint32_t& offset) {
    if (row < 0 || col < 0)
        return false;
    const size_t r = static_cast<size_t>(row);
    if (Ordered && !Scanned && r >= Complete)
        ScanInOrder(row);
    TRecord record;
    TCellSpan span;
    if (Ordered) {
        if (r < Complete) {
            const uint32_t begin = RowBegin[r];
            const uint32_t end = RowBegin[r + 1] & ~kSortedRow;
            const bool sorted = begin & kSortedRow;
            uint32_t at = begin & ~kSortedRow;
            if (sorted && Hint.Row == row && col >= Hint.First)
                at = col > Hint.Last ? Hint.Next : Hint.At;
            TStreamCursor cursor(Data, Size, at);
            while (NextCell(cursor, record, span) && record.Offset < end) {
                if (col < span.First) {
                    if (sorted)
                        break;
                    continue;
                }
                if (col <= span.Last) {
                    // Every record before this one has been seen: it is
                    // the first to hold the cell.
                    offset = static_cast<uint32_t>(record.Offset);
                    Hint = {row, static_cast<int>(span.First), static_cast<int>(span.Last), offset,
                            static_cast<uint32_t>(cursor.Position())};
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
        TStreamCursor cursor(Data, Size, Offsets[k]);
        if (cursor.ReadRecord(record) && CellSpan(record, span) && span.Holds(col, row)) {
            offset = Offsets[k];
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
    TStreamCursor cursor(context.Data, context.Size, offset);
    TRecord record;
    cursor.ReadRecord(record);
    CellValue(context, record, col, cursor, strings, value);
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
