// The reader's index: the same answers as WalkLookup (xlsbiff.h), without
// walking the stream for every lookup. Per Open it keeps
//   - record chains: the offsets of the records that a reader going record by
//     record from some start meets, with every cell record's row and columns;
//   - per sheet, what the globals walk gives (an error, nothing, or the sheet
//     position with its shared-string table) and how the sheet is searched:
//     a scan from a chain position, or the rows its INDEX blocks list.
// A lookup then finds, in the chain, the first record from the walk's start
// that holds the cell, and decodes it with the walk's own code. Whatever does
// not fit a chain (positions inside records, damaged files) is walked.
#pragma once

#include "xls/largealloc.h"
#include "xls/xlsbiff.h"

#include <map>
#include <memory>
#include <vector>

struct TRecordChain {
    int64_t Start = 0;
    TLargeVector<uint32_t> Offsets; // header offset of each whole record
    TLargeVector<uint16_t> Ids;
    std::vector<uint32_t> Eofs;  // ordinals of EOF records
    std::vector<uint32_t> Stops; // ordinals of EOF and DBCELL records
    mutable uint32_t Hint = 0;   // the last ordinal Find found
    // Cell entries by row: row r owns Cells[RowStart[r] .. RowStart[r + 1]),
    // sorted by column, then ordinal. RowStart ends after the highest row.
    struct TCell {
        uint32_t Col;
        uint32_t Ordinal;
    };
    TLargeVector<uint32_t> RowStart;
    TLargeVector<TCell> Cells;

    uint32_t Count() const { return static_cast<uint32_t>(Offsets.size()); }
    // The ordinal of the record whose header is at `offset`, if any.
    bool Find(int64_t offset, uint32_t& ordinal) const;
    // The first ordinal at or after `from` in `list`; Count() when none.
    uint32_t NextIn(const std::vector<uint32_t>& list, uint32_t from) const;
    // The first record in [from, to) that holds (col, row).
    bool FindCell(int col, int row, uint32_t from, uint32_t to, uint32_t& ordinal) const;
};

// Reads records from `start` to the end of the stream or to a record that the
// stream's end cuts short.
std::unique_ptr<TRecordChain> BuildRecordChain(const uint8_t* data, size_t size, int64_t start);

class TLookupIndex {
public:
    // Answers as WalkLookup would from a cursor at `startPos`.
    bool Lookup(const TWalkContext& context, int64_t startPos, int sheet, int col, int row,
                TCellValue& value);
    // Shared strings depend on the code page; call when it changes.
    void ForgetStrings();

private:
    struct TRowEntry {
        uint16_t Row;
        uint16_t FirstCol;
        uint16_t ColLimit;
        // How many of the three fields the ROW record holds; the walk reads
        // the column fields only for a matching row, and fails there when
        // they are missing.
        uint8_t Fields;
        int64_t RowOffset;
        int64_t CellPos;
        const TRecordChain* Chain; // null: walk from CellPos
        uint32_t Ordinal;
        uint32_t Stop;
    };
    struct TSheetPlan {
        enum TKind { pkError, pkNotFound, pkScan, pkIndexed, pkWalk } Kind = pkNotFound;
        std::string Error;
        TGlobals Globals;
        const TRecordChain* Chain = nullptr; // pkScan
        uint32_t ScanStart = 0;
        int64_t FirstRow = 0, LastRow = -1; // pkIndexed
        // The ROWs in walk order; by row number, row r's are
        // Rows[Order[k]] for k in [RowStart[r], RowStart[r + 1]).
        TLargeVector<TRowEntry> Rows;
        TLargeVector<uint32_t> Order;
        TLargeVector<uint32_t> RowStart;
        bool RowsEndInError = false;
        std::string RowsError;
    };

    const TRecordChain& MainChain(const TWalkContext& context);
    // A chain holding a record at `offset`: the main one, one built before, or
    // (when `build`) a new one starting there. Null when none may be built.
    const TRecordChain* ChainAt(const TWalkContext& context, int64_t offset, bool build,
                                uint32_t& ordinal);
    TSheetPlan MakePlan(const TWalkContext& context, int sheet);
    void MakeIndexedPlan(const TWalkContext& context, TStreamCursor& cursor, const TRecord& index,
                         TSheetPlan& plan);
    bool Decode(const TWalkContext& context, const TRecordChain& chain, uint32_t ordinal, int col,
                const TStringTable* strings, TCellValue& value) const;
    bool LookupSheet(const TWalkContext& context, const TSheetPlan& plan, int col, int row,
                     TCellValue& value);
    bool LookupWorksheet(const TWalkContext& context, int64_t startPos, int col, int row,
                         TCellValue& value);

    std::unique_ptr<TRecordChain> Main;
    std::vector<std::unique_ptr<TRecordChain>> Extra;
    std::map<int, TSheetPlan> Plans;
    TSharedStringCache Strings;
};
