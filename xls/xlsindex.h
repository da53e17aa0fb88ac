// The reader's index: the same answers as WalkLookup (xlsbiff.h), without
// walking the stream for every lookup. Per Open it keeps, for each place a
// sheet's scan starts, the offsets of the sheet's cell records grouped by row
// in record order, and per sheet what the globals walk gave (an error,
// nothing, or the scan start with its shared-string table). A lookup checks
// the records of the asked row in order and decodes the first that holds the
// cell with the walk's own code.
#pragma once

#include "xls/largealloc.h"
#include "xls/xlsbiff.h"

#include <map>
#include <memory>
#include <string>

// The cell records from a scan start up to the first EOF (or the stream's
// end, or a record that the end cuts short), 4 bytes per record.
class TSheetCells {
public:
    TSheetCells(const uint8_t* data, size_t size, int64_t start);
    // The first record that holds (col, row); false when none does.
    bool Find(const uint8_t* data, int col, int row, uint32_t& offset) const;

private:
    // Row r's records are Offsets[RowStart[r] .. RowStart[r + 1]).
    TLargeVector<uint32_t> RowStart;
    TLargeVector<uint32_t> Offsets;
};

class TLookupIndex {
public:
    // Answers as WalkLookup would from a cursor at `startPos`.
    bool Lookup(const TWalkContext& context, int64_t startPos, int sheet, int col, int row,
                TCellValue& value);
    // Shared strings depend on the code page; call when it changes.
    void ForgetStrings();

private:
    struct TSheetPlan {
        enum TKind { pkError, pkNotFound, pkCells } Kind = pkNotFound;
        std::string Error;
        TGlobals Globals;
        const TSheetCells* Cells = nullptr;
    };

    const TSheetCells& CellsFrom(const TWalkContext& context, int64_t start);
    TSheetPlan MakePlan(const TWalkContext& context, int sheet);
    bool Find(const TWalkContext& context, const TSheetCells& cells, const TStringTable* strings,
              int col, int row, TCellValue& value) const;

    std::map<int64_t, std::unique_ptr<TSheetCells>> Sheets; // by scan start
    std::map<int, TSheetPlan> Plans;
    TSharedStringCache Strings;
};
