// The lookup walk done record by record from the stream's start, as the
// format defines it. xlsindex.h answers the same questions faster; both
// share the decoders of xlscells.h and xlsstrings.h that decide a value.
#pragma once

#include "xls/cellvalue.h"
#include "xls/xlscells.h"
#include "xls/xlsrecord.h"
#include "xls/xlsstrings.h"

#include <cstdint>
#include <memory>

// Where the workbook globals lead for one sheet.
struct TGlobals {
    bool Found = false; // false: the stream ended first, the cell is not found
    int64_t SheetPos = 0;
    std::shared_ptr<const TStringTable> Strings;
};

TGlobals WalkGlobals(const TWalkContext& context, TStreamCursor& cursor, int sheet,
                     TSharedStringCache* cache);
// Moves past the sheet's BOF and the record after it, which is never
// examined as a cell; throws kMsgNoData when there is no BOF.
void SkipSheetBof(TStreamCursor& cursor, const TGlobals& globals);
// Worksheet files: the first 11 records are read past (fewer when an INDEX
// comes first) and never taken as cells.
void SkipWorksheetPreamble(TStreamCursor& cursor);
// The sheet part of the workbook walk, from the sheet's BOF on.
bool WalkSheet(const TWalkContext& context, TStreamCursor& cursor, const TGlobals& globals, int col,
               int row, TCellValue& value);
// Cell records in order until EOF.
bool SequentialScan(const TWalkContext& context, TStreamCursor& cursor, const TStringTable* strings,
                    int col, int row, TCellValue& value);
// A whole lookup, starting at the cursor's position.
bool WalkLookup(const TWalkContext& context, TStreamCursor& cursor, int sheet, int col, int row,
                TCellValue& value);

// Messages shared by the walk and the index.
extern const char* const kMsgCannotFindSheet;
extern const char* const kMsgNoData;
