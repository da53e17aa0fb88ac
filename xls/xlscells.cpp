#include "xls/xlscells.h"

#include "xls/xlstext.h"

#include <algorithm>

namespace {

// The text fields of LABEL, RSTRING and STRING at `offset` of `record`: a
// 16-bit character count, at level 6 an option byte (0: 8-bit characters,
// else UTF-16), then the characters. A record that ends inside them, as
// writers end a record at the format's size limit, goes on in the CONTINUE
// records after it, read from `cursor`, which stands just after `record`; at
// level 6 each of those starts with an option byte of its own.
std::string TextField(const TWalkContext& context, const TRecord& record, size_t offset,
                      TStreamCursor& cursor) {
    const bool biff8 = context.Level == 6;
    const uint16_t count = record.U16(offset);
    bool wide = biff8 && record.U8(offset + 2) != 0;
    // The reads above have checked that the characters' start lies inside
    // the record.
    const size_t textAt = offset + (biff8 ? 3 : 2);
    // Characters still to come, and what this record holds of them.
    size_t left = count;
    std::string out;
    TTextBuilder text(*context.System, out);
    const uint8_t* bytes = record.Data + textAt;
    size_t available = record.Length - textAt;
    for (;;) {
        const size_t unit = wide ? 2 : 1;
        const size_t here = std::min(left, available / unit);
        if (wide)
            text.Add16(bytes, here);
        else
            text.Add8(bytes, here, !biff8);
        left -= here;
        if (left == 0)
            break;
        // The rest must follow in a CONTINUE record, this one used up.
        TRecord more;
        if (here * unit != available || !cursor.ReadHeader(more) || more.Id != kIdContinue ||
            !cursor.ReadData(more))
            record.TooShort();
        bytes = more.Data;
        available = more.Length;
        if (biff8) {
            if (!more.Has(0, 1))
                record.TooShort();
            wide = more.U8(0) != 0;
            ++bytes;
            --available;
        }
    }
    text.Finish();
    return out;
}

const char* FormulaErrorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "#???";
    }
}

// The string result of a formula: its STRING record follows the FORMULA,
// after any SHRFMLA, ARRAY or TABLE records that Excel writes in between.
// A long text goes on in CONTINUE records; at level 6 each starts with an
// option byte, as in the shared-string table. No STRING: the empty string.
std::string FormulaString(const TWalkContext& context, TStreamCursor& cursor) {
    TRecord record;
    for (;;) {
        if (!cursor.ReadHeader(record))
            return std::string();
        if (record.Id != kIdShrFmla && record.Id != kIdArray && record.Id != kIdTable)
            break;
        cursor.SkipData(record);
    }
    if (record.Id != kIdString || !cursor.ReadData(record))
        return std::string();
    return TextField(context, record, 0, cursor);
}

} // namespace

void OtherCellValue(const TWalkContext& context, const TRecord& record, int col,
                    TStreamCursor& cursor, const TStringTable*, TCellValue& value) {
    switch (record.Id) {
    case kIdMulRk: {
        const size_t entry = static_cast<size_t>(col - record.U16(2));
        value.SetNumber(RkNumber(record.U32(6 + 6 * entry)));
        return;
    }
    case kIdLabel:
    case kIdRString:
        value.SetText(TextField(context, record, 6, cursor));
        return;
    default: // the three FORMULA ids
        if (!record.Has(6, 8))
            record.TooShort();
        if (record.U8(12) != 0xFF || record.U8(13) != 0xFF) {
            value.SetNumber(record.F64(6));
            return;
        }
        switch (record.U8(6)) {
        case 0:
            value.SetText(FormulaString(context, cursor));
            return;
        case 1:
            value.SetText(record.U8(8) ? *context.StrTRUE : *context.StrFALSE);
            return;
        case 2:
            value.SetText(FormulaErrorText(record.U8(8)));
            return;
        default:
            value.SetText(std::string());
            return;
        }
    }
}
