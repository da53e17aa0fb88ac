// The reader's index: the same answers as WalkLookup (xlswalk.h), without
// walking the stream for every lookup. Per Open it keeps, for each place a
// sheet's scan starts, where each row's cell records lie, and per sheet what
// the globals walk gave (an error, nothing, or the scan start with its
// shared-string table). A lookup checks the records of the asked row in
// order. Records, cells and strings are decoded by the walk's own decoders
// (xlscells.h, xlsstrings.h): the index only remembers where records lie.
#pragma once

#include "xls/largealloc.h"
#include "xls/xlswalk.h"

#include <map>
#include <memory>
#include <string>

// The cell records from a scan start up to the first EOF (or the stream's
// end, or a record that the end cuts short). Rows in order are indexed as far
// as lookups need them, so that a load reads each row's records while they
// are at hand; the first row out of order switches to a whole index.
class TSheetCells {
public:
    TSheetCells(const uint8_t* data, size_t size, int64_t start);
    // The first record that holds (col, row); false when none does.
    bool Find(int col, int row, uint32_t& offset);

private:
    // Indexes on until row `row` is complete: a later row has begun, or the
    // records have ended.
    void ScanInOrder(int row);
    void BuildByRow();

    const uint8_t* Data;
    size_t Size;
    int64_t Start;

    // Rows in order, as writers store them: row r's cell records are the
    // cell records in [RowBegin[r], RowBegin[r + 1]), which holds whole
    // records only. 4 bytes per row. Rows below Complete are indexed.
    bool Ordered = true;
    bool Scanned = false;
    TLargeVector<uint32_t> RowBegin;
    size_t Complete = 0;
    // Where indexing goes on, and the row it stands in.
    int64_t ScanPos = 0;
    int OpenRow = -1;
    int OpenLastCol = -1;
    uint32_t OpenSorted = 0;
    uint32_t OpenEnd = 0;
    // Marks (in RowBegin's top bit, free as streams stay below 2 GB) a row
    // whose records hold strictly increasing columns, as writers store them:
    // there the first record to hold a column is the only one, a lookup can
    // stop at a record past the column, and one after a lookup in the same
    // row to its left can start at that lookup's record, or after it.
    static constexpr uint32_t kSortedRow = 0x80000000u;
    struct THint {
        int Row = -1;
        int First = 0; // the columns of the record found
        int Last = 0;
        uint32_t At = 0;   // its offset
        uint32_t Next = 0; // and the next record's
    } Hint;
    // Rows out of order: the offsets of row r's records, in stream order, are
    // Offsets[RowStart[r] .. RowStart[r + 1]). 4 bytes per record.
    TLargeVector<uint32_t> RowStart;
    TLargeVector<uint32_t> Offsets;
};

class TLookupIndex {
public:
    // Answers as WalkLookup would from a cursor at `startPos`.
    bool Lookup(const TWalkContext& context, int64_t startPos, int sheet, int col, int row,
                TCellValue& value) {
        // Kept inline: nearly every lookup is another cell of the sheet
        // looked up last.
        if (LastPlan && LastSheet == sheet && context.Level >= 4 &&
            LastPlan->Kind == TSheetPlan::pkCells)
            return Find(context, *LastPlan->Cells, LastPlan->Globals.Strings.get(), col, row,
                        value);
        return LookupFirst(context, startPos, sheet, col, row, value);
    }
    // Shared strings depend on the code page; call when it changes.
    void ForgetStrings();

private:
    struct TSheetPlan {
        enum TKind { pkError, pkNotFound, pkCells } Kind = pkNotFound;
        std::string Error;
        TGlobals Globals;
        TSheetCells* Cells = nullptr;
    };

    // Lookup for the other cases: the first lookup of a sheet, worksheet
    // files, sheets that fail or have no cells.
    bool LookupFirst(const TWalkContext& context, int64_t startPos, int sheet, int col, int row,
                     TCellValue& value);
    TSheetCells& CellsFrom(const TWalkContext& context, int64_t start);
    TSheetPlan MakePlan(const TWalkContext& context, int sheet);
    bool Find(const TWalkContext& context, TSheetCells& cells, const TStringTable* strings, int col,
              int row, TCellValue& value);

    std::map<int64_t, std::unique_ptr<TSheetCells>> Sheets; // by scan start
    std::map<int, TSheetPlan> Plans;
    TSharedStringCache Strings;
    // Lookups come in long runs on one sheet: its plan, and for worksheet
    // files the cells behind the preamble, are kept at hand.
    int LastSheet = 0;
    const TSheetPlan* LastPlan = nullptr;
    int64_t LastStart = -1;
    TSheetCells* LastWorksheet = nullptr;
};
