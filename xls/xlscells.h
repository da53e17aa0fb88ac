// The cell matcher: which records hold a cell, and the value each gives.
#pragma once

#include "xls/cellvalue.h"
#include "xls/xlsrecord.h"
#include "xls/xlsstrings.h"

#include <cstdint>
#include <cstring>

// An RK value: a 30-bit integer or the upper 30 bits of a double, divided
// by 100 when the lowest bit says so.
inline double RkNumber(uint32_t rk) {
    double number;
    if (rk & 2) {
        // A 30-bit signed integer in the upper bits (the division is exact).
        const int32_t integer = static_cast<int32_t>(rk & 0xFFFFFFFCu);
        number = static_cast<double>(integer / 4);
    } else {
        // The upper 32 bits of a double, the lower ones zero.
        const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
        std::memcpy(&number, &bits, sizeof(number));
    }
    if (rk & 1)
        number /= 100.0;
    return number;
}

// The next record that a sheet's scan hands to the cell matcher, read whole;
// the records between are passed over. False where every scan stops: at the
// EOF record, at the stream's end, or at a cell record that the end cuts
// short. The walk and the index both scan with this, so they stop alike.
inline bool NextCellRecord(TStreamCursor& cursor, TRecord& record) {
    for (;;) {
        if (!cursor.ReadHeader(record) || record.Id == kIdEof)
            return false;
        if (IsCellRecord(record.Id))
            return cursor.ReadData(record);
        cursor.SkipData(record);
    }
}

// The cells a cell record holds: its row and an inclusive column range.
struct TCellSpan {
    uint16_t Row = 0;
    int64_t First = 0;
    int64_t Last = 0;
    bool Holds(int col, int row) const { return Row == row && col >= First && col <= Last; }
};

// The span of a cell record (one that NextCellRecord gives); false for a
// record too short to name a cell.
inline bool CellSpan(const TRecord& record, TCellSpan& span) {
    if (!record.Has(0, 4))
        return false;
    span.Row = record.U16(0);
    span.First = record.U16(2);
    span.Last = span.First;
    if (record.Id == kIdMulRk) {
        // k entries of 6 bytes after the first column; the last column field
        // at the end is not read.
        const int entries = (static_cast<int>(record.Length) - 6) / 6;
        if (entries <= 0)
            return false;
        span.Last = span.First + entries - 1;
    }
    return true;
}

// The next cell record that names a cell, with its span: the records that
// every scan looks at. Always inlined: the index's lookups step through a
// row's records with it, and a call per record costs a quarter of a load.
[[gnu::always_inline]] inline bool NextCell(TStreamCursor& cursor, TRecord& record,
                                            TCellSpan& span) {
    while (NextCellRecord(cursor, record))
        if (CellSpan(record, span))
            return true;
    return false;
}

// The values of the records other than NUMBER, RK and LABELSST; called by
// CellValue only.
void OtherCellValue(const TWalkContext& context, const TRecord& record, int col,
                    TStreamCursor& cursor, const TStringTable* strings, TCellValue& value);

// The value of a record that holds the cell (row, col), into `value`. A
// string-result formula, and a text that goes on in CONTINUE records, read
// the records after it from `cursor`, which stands just after `record`. Throws for a record too
// short for its value or a shared-string index outside `strings`, leaving `value` as it was. The
// records that nearly every lookup meets are decoded here, inline: a load
// makes hundreds of thousands of lookups.
inline void CellValue(const TWalkContext& context, const TRecord& record, int col,
                      TStreamCursor& cursor, const TStringTable* strings, TCellValue& value) {
    switch (record.Id) {
    case kIdNumber:
        value.SetNumber(record.F64(6));
        return;
    case kIdRk:
    case kIdRkB3:
        value.SetNumber(RkNumber(record.U32(6)));
        return;
    case kIdLabelSst: {
        const uint32_t index = record.U32(6);
        // A LABELSST without a table behaves as one with an empty table.
        if (!strings || index >= strings->size())
            SharedStringIndexOutOfRange(index);
        value.SetText(SharedString(context, *strings, index));
        return;
    }
    default:
        OtherCellValue(context, record, col, cursor, strings, value);
    }
}
