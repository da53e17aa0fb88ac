#include "xls/xlsindex.h"

#include <algorithm>
#include <map>

namespace {

// Chains built from positions off the main chain (sheets behind padding that
// is not record-shaped). Each costs up to the stream's size, so few are kept.
constexpr size_t kMaxExtraChains = 4;
// Cell records hold 16-bit row numbers.
constexpr size_t kRowLimit = 65536;

} // namespace

bool TRecordChain::Find(int64_t offset, uint32_t& ordinal) const {
    if (offset < 0 || offset > int64_t{UINT32_MAX})
        return false;
    // Callers mostly ask for offsets a little after the last one found:
    // look a few records ahead of it first.
    auto first = Offsets.begin();
    auto last = Offsets.end();
    if (Hint < Count() && Offsets[Hint] <= offset) {
        first += Hint;
        if (Count() - Hint > 64 && Offsets[Hint + 64] >= offset)
            last = first + 65;
    }
    const auto it = std::lower_bound(first, last, static_cast<uint32_t>(offset));
    if (it == Offsets.end() || *it != offset)
        return false;
    ordinal = static_cast<uint32_t>(it - Offsets.begin());
    Hint = ordinal;
    return true;
}

uint32_t TRecordChain::NextIn(const std::vector<uint32_t>& list, uint32_t from) const {
    const auto it = std::lower_bound(list.begin(), list.end(), from);
    return it == list.end() ? Count() : *it;
}

bool TRecordChain::FindCell(int col, int row, uint32_t from, uint32_t to, uint32_t& ordinal) const {
    if (row < 0 || static_cast<size_t>(row) + 1 >= RowStart.size() || col < 0 || from >= to)
        return false;
    const auto begin = Cells.begin() + RowStart[static_cast<size_t>(row)];
    const auto end = Cells.begin() + RowStart[static_cast<size_t>(row) + 1];
    const TCell key{static_cast<uint32_t>(col), from};
    const auto it = std::lower_bound(begin, end, key, [](const TCell& a, const TCell& b) {
        return a.Col != b.Col ? a.Col < b.Col : a.Ordinal < b.Ordinal;
    });
    if (it == end || it->Col != key.Col || it->Ordinal >= to)
        return false;
    ordinal = it->Ordinal;
    return true;
}

std::unique_ptr<TRecordChain> BuildRecordChain(const uint8_t* data, size_t size, int64_t start) {
    auto chain = std::make_unique<TRecordChain>();
    chain->Start = start;

    // Every whole record: offsets, ids, and how many cells each row has. The
    // reserves are virtual memory only: a record takes at least 4 bytes.
    const size_t most = size / 4 + 1;
    chain->Offsets.reserve(most);
    chain->Ids.reserve(most);
    chain->RowStart.assign(kRowLimit + 1, 0);
    TLargeVector<uint32_t> cellRecords;
    cellRecords.reserve(most);
    size_t pos = static_cast<size_t>(start);
    TRecord record;
    uint16_t row = 0;
    int64_t firstCol = 0, lastCol = -1;
    while (start >= 0 && LoadLE(data, size, pos, record.Id) &&
           LoadLE(data, size, pos + 2, record.Length) &&
           RangeInside(size, pos + 4, record.Length)) {
        const uint32_t ordinal = chain->Count();
        chain->Offsets.push_back(static_cast<uint32_t>(pos));
        chain->Ids.push_back(record.Id);
        if (record.Id == kIdEof)
            chain->Eofs.push_back(ordinal);
        if (record.Id == kIdEof || record.Id == kIdDbCell)
            chain->Stops.push_back(ordinal);
        record.Offset = static_cast<int64_t>(pos);
        record.Data = data + pos + 4;
        if (CellSpan(record, row, firstCol, lastCol)) {
            chain->RowStart[size_t{row} + 1] += static_cast<uint32_t>(lastCol - firstCol + 1);
            cellRecords.push_back(ordinal);
        }
        pos += 4 + size_t{record.Length};
    }
    for (size_t r = 0; r < kRowLimit; ++r)
        chain->RowStart[r + 1] += chain->RowStart[r];

    // The cells, in record order, which keeps the ordinals ascending inside
    // each row; then by column.
    chain->Cells.resize(chain->RowStart[kRowLimit]);
    TLargeVector<uint32_t> next(chain->RowStart.begin(), chain->RowStart.end() - 1);
    for (uint32_t ordinal : cellRecords) {
        record.Offset = chain->Offsets[ordinal];
        record.Id = chain->Ids[ordinal];
        LoadLE(data, size, chain->Offsets[ordinal] + size_t{2}, record.Length);
        record.Data = data + chain->Offsets[ordinal] + 4;
        CellSpan(record, row, firstCol, lastCol);
        for (int64_t col = firstCol; col <= lastCol; ++col)
            chain->Cells[next[row]++] = {static_cast<uint32_t>(col), ordinal};
    }
    for (size_t r = 0; r < kRowLimit; ++r) {
        const auto begin = chain->Cells.begin() + chain->RowStart[r];
        const auto end = chain->Cells.begin() + chain->RowStart[r + 1];
        if (end - begin > 1 &&
            !std::is_sorted(begin, end, [](const auto& a, const auto& b) { return a.Col < b.Col; }))
            std::stable_sort(begin, end,
                             [](const TRecordChain::TCell& a, const TRecordChain::TCell& b) {
                                 return a.Col < b.Col;
                             });
    }
    return chain;
}

void TLookupIndex::ForgetStrings() {
    Plans.clear();
    Strings.Tables.clear();
}

const TRecordChain& TLookupIndex::MainChain(const TWalkContext& context) {
    if (!Main)
        Main = BuildRecordChain(context.Data, context.Size, 0);
    return *Main;
}

const TRecordChain* TLookupIndex::ChainAt(const TWalkContext& context, int64_t offset, bool build,
                                          uint32_t& ordinal) {
    if (offset < 0)
        return nullptr;
    const TRecordChain& main = MainChain(context);
    if (main.Find(offset, ordinal))
        return &main;
    for (const auto& chain : Extra)
        if (chain->Find(offset, ordinal))
            return chain.get();
    if (!build || Extra.size() >= kMaxExtraChains)
        return nullptr;
    auto chain = BuildRecordChain(context.Data, context.Size, offset);
    if (!chain->Find(offset, ordinal))
        return nullptr;
    Extra.push_back(std::move(chain));
    return Extra.back().get();
}

TLookupIndex::TSheetPlan TLookupIndex::MakePlan(const TWalkContext& context, int sheet) {
    TSheetPlan plan;
    try {
        TStreamCursor cursor(context.Data, context.Size, 0);
        plan.Globals = WalkGlobals(context, cursor, sheet, &Strings);
        if (!plan.Globals.Found) {
            plan.Kind = TSheetPlan::pkNotFound;
            return plan;
        }
        // The same steps as WalkSheet up to where its search depends on the cell.
        cursor.Seek(plan.Globals.SheetPos, 0);
        TRecord record;
        if (!cursor.ReadHeader(record) || (record.Id & 0xFF) != 0x09)
            throw EXLSError(kMsgNoData);
        cursor.SkipData(record);
        if (cursor.ReadRecord(record) && record.Id == kIdIndex) {
            MakeIndexedPlan(context, cursor, record, plan);
            return plan;
        }
        const int64_t scanStart = cursor.Position();
        uint32_t ordinal = 0;
        const TRecordChain* chain = ChainAt(context, scanStart, true, ordinal);
        if (chain) {
            plan.Kind = TSheetPlan::pkScan;
            plan.Chain = chain;
            plan.ScanStart = ordinal;
        } else {
            plan.Kind = TSheetPlan::pkWalk;
        }
    } catch (const EXLSError& e) {
        // What fails here fails every lookup of the sheet the same way.
        plan = TSheetPlan();
        plan.Kind = TSheetPlan::pkError;
        plan.Error = e.what();
    }
    return plan;
}

void TLookupIndex::MakeIndexedPlan(const TWalkContext& context, TStreamCursor& cursor,
                                   const TRecord& index, TSheetPlan& plan) {
    const bool biff8 = context.Level == 6;
    plan.FirstRow = biff8 ? index.U32(4) : index.U16(4);
    plan.LastRow = (biff8 ? int64_t{index.U32(8)} : int64_t{index.U16(6)}) - 1;
    const size_t blocksAt = biff8 ? 16 : 12;
    const int blocks = (static_cast<int>(index.Length) - static_cast<int>(blocksAt)) / 4;
    plan.Kind = TSheetPlan::pkIndexed;

    // Every ROW that the block walk meets, in walk order, up to the first
    // failure. A block met again gives the same ROWs again, which can never
    // be the first to match; only its count of ROW reads matters.
    const uint64_t maxRowReads = MaxRowReads(context.Size);
    uint64_t rowReads = 0;
    TLargeVector<TRowEntry>& rows = plan.Rows;
    // Virtual memory only: sound sheets have one 20-byte ROW record per row.
    rows.reserve(context.Size / 20 + 64);
    std::map<uint32_t, int> seenBlocks; // position -> row offsets read there
    try {
        for (int block = 0; block < blocks; ++block) {
            const uint32_t blockPos = index.U32(blocksAt + 4 * static_cast<size_t>(block));
            const auto seen = seenBlocks.find(blockPos);
            if (seen != seenBlocks.end()) {
                rowReads += static_cast<uint64_t>(seen->second);
                if (rowReads > maxRowReads)
                    throw EXLSError(kMsgIndexDamaged);
                continue;
            }
            cursor.Seek(blockPos, 0);
            TRecord dbCell;
            if (!cursor.ReadRecord(dbCell) || dbCell.Id != kIdDbCell)
                throw EXLSError(kMsgDbCellMissing);
            const int rowOffsets = (static_cast<int>(dbCell.Length) - 4) / 2;
            cursor.Seek(dbCell.Offset - int64_t{dbCell.U32(0)}, 0);
            int64_t cellPos = 0;
            for (int j = 0; j < rowOffsets; ++j) {
                if (++rowReads > maxRowReads)
                    throw EXLSError(kMsgIndexDamaged);
                TRecord rowRecord;
                if (!cursor.ReadRecord(rowRecord) || rowRecord.Id != kIdRow)
                    throw EXLSError(kMsgRowMissing);
                if (j == 0)
                    cellPos = cursor.Position();
                cellPos += dbCell.I16(4 + 2 * static_cast<size_t>(j));
                TRowEntry entry{};
                entry.Row = rowRecord.U16(0);
                entry.Fields = rowRecord.Has(0, 6) ? 3 : rowRecord.Has(0, 4) ? 2 : 1;
                if (entry.Fields >= 2)
                    entry.FirstCol = rowRecord.U16(2);
                if (entry.Fields >= 3)
                    entry.ColLimit = rowRecord.U16(4);
                entry.RowOffset = rowRecord.Offset;
                entry.CellPos = cellPos;
                rows.push_back(entry);
            }
            seenBlocks[blockPos] = std::max(rowOffsets, 0);
        }
    } catch (const EXLSError& e) {
        plan.RowsEndInError = true;
        plan.RowsError = e.what();
    }

    for (TRowEntry& entry : rows) {
        uint32_t ordinal = 0;
        entry.Chain = ChainAt(context, entry.CellPos, false, ordinal);
        if (entry.Chain) {
            entry.Ordinal = ordinal;
            entry.Stop = entry.Chain->NextIn(entry.Chain->Stops, ordinal);
        }
    }
    // The entries by row number (a counting sort of their indexes); walk
    // order stays within each row.
    size_t rowCount = 0;
    for (const TRowEntry& entry : rows)
        rowCount = std::max<size_t>(rowCount, size_t{entry.Row} + 1);
    plan.RowStart.assign(rowCount + 1, 0);
    for (const TRowEntry& entry : rows)
        ++plan.RowStart[size_t{entry.Row} + 1];
    for (size_t r = 0; r < rowCount; ++r)
        plan.RowStart[r + 1] += plan.RowStart[r];
    plan.Order.resize(rows.size());
    std::vector<uint32_t> next(plan.RowStart.begin(), plan.RowStart.end() - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        plan.Order[next[rows[i].Row]++] = static_cast<uint32_t>(i);
}

bool TLookupIndex::Decode(const TWalkContext& context, const TRecordChain& chain, uint32_t ordinal,
                          int col, const TStringTable* strings, TCellValue& value) const {
    TStreamCursor cursor(context.Data, context.Size, chain.Offsets[ordinal]);
    TRecord record;
    cursor.ReadRecord(record); // a chain holds whole records only
    value = CellValue(context, record, col, cursor, strings);
    return true;
}

bool TLookupIndex::LookupSheet(const TWalkContext& context, const TSheetPlan& plan, int col,
                               int row, TCellValue& value) {
    const TStringTable* strings = plan.Globals.Strings.get();
    uint32_t ordinal = 0;
    switch (plan.Kind) {
    case TSheetPlan::pkError:
        throw EXLSError(plan.Error);
    case TSheetPlan::pkNotFound:
        return false;
    case TSheetPlan::pkWalk: {
        TStreamCursor cursor(context.Data, context.Size, 0);
        return WalkSheet(context, cursor, plan.Globals, col, row, value);
    }
    case TSheetPlan::pkScan: {
        const TRecordChain& chain = *plan.Chain;
        const uint32_t stop = chain.NextIn(chain.Eofs, plan.ScanStart);
        return chain.FindCell(col, row, plan.ScanStart, stop, ordinal) &&
               Decode(context, chain, ordinal, col, strings, value);
    }
    case TSheetPlan::pkIndexed:
        break;
    }
    if (row < plan.FirstRow || row > plan.LastRow)
        return false;
    if (static_cast<size_t>(row) + 1 < plan.RowStart.size()) {
        const uint32_t first = plan.RowStart[static_cast<size_t>(row)];
        const uint32_t last = plan.RowStart[static_cast<size_t>(row) + 1];
        for (uint32_t k = first; k < last; ++k) {
            const TRowEntry* it = &plan.Rows[plan.Order[k]];
            TRecord rowRecord;
            rowRecord.Id = kIdRow;
            rowRecord.Offset = it->RowOffset;
            if (it->Fields < 2)
                rowRecord.TooShort();
            if (col < it->FirstCol)
                continue;
            if (it->Fields < 3)
                rowRecord.TooShort();
            if (col > int{it->ColLimit} - 1)
                continue;
            // The first ROW that covers the cell decides; no other is tried.
            if (it->Chain)
                return it->Chain->FindCell(col, row, it->Ordinal, it->Stop, ordinal) &&
                       Decode(context, *it->Chain, ordinal, col, strings, value);
            TStreamCursor cursor(context.Data, context.Size, 0);
            return WalkRowCells(context, cursor, strings, it->CellPos, col, row, value);
        }
    }
    if (plan.RowsEndInError)
        throw EXLSError(plan.RowsError);
    return false;
}

bool TLookupIndex::LookupWorksheet(const TWalkContext& context, int64_t startPos, int col, int row,
                                   TCellValue& value) {
    const TRecordChain& chain = MainChain(context);
    uint32_t first = 0;
    if (!chain.Find(startPos, first)) {
        TStreamCursor cursor(context.Data, context.Size, startPos);
        return WalkLookup(context, cursor, 0, col, row, value);
    }
    // The walk reads past 11 records, or up to and including an INDEX.
    uint32_t scanStart = first + 11;
    for (uint32_t i = 0; i < 11 && first + i < chain.Count(); ++i)
        if (chain.Ids[first + i] == kIdIndex) {
            scanStart = first + i + 1;
            break;
        }
    scanStart = std::min(scanStart, chain.Count());
    const uint32_t stop = chain.NextIn(chain.Eofs, scanStart);
    uint32_t ordinal = 0;
    return chain.FindCell(col, row, scanStart, stop, ordinal) &&
           Decode(context, chain, ordinal, col, nullptr, value);
}

bool TLookupIndex::Lookup(const TWalkContext& context, int64_t startPos, int sheet, int col,
                          int row, TCellValue& value) {
    if (context.Level < 4)
        return LookupWorksheet(context, startPos, col, row, value);
    auto it = Plans.find(sheet);
    if (it == Plans.end())
        it = Plans.emplace(sheet, MakePlan(context, sheet)).first;
    return LookupSheet(context, it->second, col, row, value);
}
