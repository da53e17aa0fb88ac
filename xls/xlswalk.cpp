#include "xls/xlswalk.h"

const char* const kMsgCannotFindSheet = "Can not find the sheet";
const char* const kMsgNoData = "File has no data";

TGlobals WalkGlobals(const TWalkContext& context, TStreamCursor& cursor, int sheet,
                     TSharedStringCache* cache) {
    // A negative sheet would walk the globals as if they were a sheet.
    if (sheet < 0)
        throw EXLSError(kMsgCannotFindSheet);
    TGlobals globals;
    int countdown = sheet;
    TRecord record;
    for (;;) {
        if (!cursor.ReadHeader(record))
            return globals;
        if (record.Id == kIdBoundSheet && countdown >= 0) {
            --countdown;
            if (countdown >= 0) {
                cursor.SkipData(record);
                continue;
            }
            if (!cursor.ReadData(record))
                return globals;
            globals.SheetPos = record.U32(0);
            // In BIFF8 the SST follows the BOUNDSHEET records.
            if (context.Level == 6 && !globals.Strings)
                continue;
            break;
        }
        if (record.Id == kIdSst) {
            if (cache) {
                auto it = cache->Tables.find(record.Offset);
                if (it == cache->Tables.end()) {
                    TSharedStringCache::TEntry entry;
                    entry.Table = BuildSharedStrings(context, cursor, record.Length);
                    entry.End = cursor.Position();
                    it = cache->Tables.emplace(record.Offset, entry).first;
                }
                globals.Strings = it->second.Table;
                cursor.Seek(it->second.End, 0);
            } else {
                globals.Strings = BuildSharedStrings(context, cursor, record.Length);
            }
            if (countdown < 0)
                break;
            continue;
        }
        if (record.Id == kIdEof) {
            if (countdown >= 0)
                throw EXLSError(kMsgCannotFindSheet);
            // Level 6 after the sheet's BOUNDSHEET, and no SST in the globals:
            // read the sheet with an empty table.
            globals.Strings = std::make_shared<TStringTable>();
            break;
        }
        cursor.SkipData(record);
    }
    globals.Found = true;
    return globals;
}

bool SequentialScan(const TWalkContext& context, TStreamCursor& cursor, const TStringTable* strings,
                    int col, int row, TCellValue& value) {
    TRecord record;
    TCellSpan span;
    while (NextCell(cursor, record, span)) {
        if (span.Holds(col, row)) {
            CellValue(context, record, col, cursor, strings, value);
            return true;
        }
    }
    return false;
}

void SkipSheetBof(TStreamCursor& cursor, const TGlobals& globals) {
    cursor.Seek(globals.SheetPos, 0);
    TRecord record;
    if (!cursor.ReadHeader(record) || !IsBofId(record.Id))
        throw EXLSError(kMsgNoData);
    cursor.SkipData(record);
    // The record after the BOF is never examined as a cell.
    cursor.ReadRecord(record);
}

void SkipWorksheetPreamble(TStreamCursor& cursor) {
    TRecord record;
    for (int i = 0; i < 11; ++i)
        if (cursor.ReadRecord(record) && record.Id == kIdIndex)
            break;
}

bool WalkSheet(const TWalkContext& context, TStreamCursor& cursor, const TGlobals& globals, int col,
               int row, TCellValue& value) {
    SkipSheetBof(cursor, globals);
    // INDEX, DBCELL and ROW records are not followed: writers get them wrong
    // (offsets that lead elsewhere, missing records, rows outside the
    // blocks), and where they are right they lead to the same first match.
    return SequentialScan(context, cursor, globals.Strings.get(), col, row, value);
}

bool WalkLookup(const TWalkContext& context, TStreamCursor& cursor, int sheet, int col, int row,
                TCellValue& value) {
    if (context.Level >= 4) {
        const TGlobals globals = WalkGlobals(context, cursor, sheet, nullptr);
        return globals.Found && WalkSheet(context, cursor, globals, col, row, value);
    }
    // Worksheet files: the first 11 records are read past (fewer when an
    // INDEX comes first) and never taken as cells.
    SkipWorksheetPreamble(cursor);
    return SequentialScan(context, cursor, nullptr, col, row, value);
}
