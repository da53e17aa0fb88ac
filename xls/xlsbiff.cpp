#include "xls/xlsbiff.h"

#include "xls/lebytes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

const char* const kMsgCannotFindSheet = "Can not find the sheet";
const char* const kMsgNoData = "File has no data";

namespace {

const char* const kMsgSeekBeforeStart = "Seek before the start of the stream";
const char* const kMsgStreamEnded = "Unexpected end of the workbook stream";

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof(text), "%.2X", value & 0xFF);
    return text;
}

// The text fields of LABEL, RSTRING and STRING: a 16-bit count, at level 6 an
// option byte, then the characters.
std::string TextField(const TWalkContext& context, const TRecord& record, size_t offset) {
    const uint16_t count = record.U16(offset);
    std::string out;
    TTextBuilder text(*context.System, out);
    if (context.Level == 6) {
        const uint8_t option = record.U8(offset + 2);
        const size_t bytes = option == 0 ? count : size_t{2} * count;
        if (!record.Has(offset + 3, bytes))
            record.TooShort();
        if (option == 0)
            text.Add8(record.Data + offset + 3, count, false);
        else
            text.Add16(record.Data + offset + 3, count);
    } else {
        if (!record.Has(offset + 2, count))
            record.TooShort();
        text.Add8(record.Data + offset + 2, count, true);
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

// Reads the SST and its CONTINUE records. "Takes" count against the current
// record's length, as the format's string layout is only valid within it.
class TSharedStringReader {
public:
    TSharedStringReader(const TWalkContext& context, TStreamCursor& cursor, uint16_t length)
        : Context(context), Cursor(cursor), RecordLength(length) {}

    // The whole table: every string read through, only where each starts
    // kept.
    std::shared_ptr<const TStringTable> Read() {
        auto table = std::make_shared<TStringTable>();
        uint32_t count = 0;
        LoadLE(Take(8), 8, 4, count);
        // Each string needs at least 3 bytes, so the stream bounds the count.
        table->Reserve(std::min<size_t>(count, Cursor.Size() / 3));
        uint32_t done = 0;
        while (done < count) {
            StartString();
            if (done % TStringTable::kStride == 0)
                table->AddCheckpoint(Here());
            // The first string also makes the converter: the code page must
            // exist even when no string is ever asked for.
            String(nullptr);
            ++done;
            done += SkipPlainStrings(*table, done, count - done);
        }
        table->SetSize(count);
        return table;
    }

    // Reads as Read does from `from`: past `skip` strings, then one into
    // `out`. Returns where the next string starts.
    TStringTable::TSpot ReadFrom(TStringTable::TSpot from, size_t skip, std::string& out) {
        RecordLength = from.RecordEnd - from.Pos;
        Consumed = 0;
        TTextBuilder text(Target(), out);
        for (size_t i = 0; i < skip; ++i) {
            StartString();
            String(nullptr);
        }
        StartString();
        String(&text);
        text.Finish();
        return Here();
    }

private:
    // A string's header never begins with a repeated option byte: with fewer
    // than 3 bytes left in the record, the string starts in the next one.
    void StartString() {
        if (Remaining() < 3)
            NextContinue();
    }

    TStringTable::TSpot Here() const {
        const int64_t pos = Cursor.Position();
        return {static_cast<uint32_t>(pos), static_cast<uint32_t>(pos + Remaining())};
    }

    // Most strings are plain and lie within the record: steps over up to
    // `limit` of them, from string `index` on, without the full reading.
    // Returns how many; the next string needs the full reading.
    uint32_t SkipPlainStrings(TStringTable& table, uint32_t index, uint32_t limit) {
        const size_t first = static_cast<size_t>(Cursor.Position());
        const size_t recordEnd = first + static_cast<size_t>(Remaining());
        // A record that the stream cuts short is left to the full reading,
        // which reports it.
        const size_t end = std::min(recordEnd, Cursor.Size());
        const uint8_t* data = Context.Data;
        size_t at = first;
        uint32_t n = 0;
        while (n < limit && end - at >= 3) {
            const uint16_t chars = LoadLEUnchecked<uint16_t>(data + at);
            const uint8_t option = data[at + 2];
            if (option > 1)
                break;
            const size_t bytes = 3 + (option ? size_t{2} * chars : chars);
            if (bytes > end - at)
                break;
            if ((index + n) % TStringTable::kStride == 0)
                table.AddCheckpoint({static_cast<uint32_t>(at), static_cast<uint32_t>(recordEnd)});
            at += bytes;
            ++n;
        }
        Consumed += at - first;
        Cursor.Seek(static_cast<int64_t>(at), 0);
        return n;
    }

    // Reads one string from its header on; its characters go to `text`
    // unless that is null.
    void String(TTextBuilder* text) {
        const uint8_t* header = Take(3);
        // The code page must exist even when no string is ever asked for.
        Target();
        uint16_t chars = 0;
        LoadLE(header, 3, 0, chars);
        const uint8_t option = header[2];
        if (option == 0x00) {
            Characters(text, chars, false);
        } else if (option == 0x01) {
            Characters(text, size_t{2} * chars, true);
        } else if (option & 0x04) {
            // Phonetic block; the run count and the block size are taken
            // without moving to a CONTINUE record.
            uint16_t runs = 0;
            if (option & 0x08)
                LoadLE(Take(2), 2, 0, runs);
            uint32_t phoneticBytes = 0;
            LoadLE(Take(4), 4, 0, phoneticBytes);
            const bool wide = option & 0x01;
            Characters(text, wide ? size_t{2} * chars : chars, wide);
            Skip(uint64_t{4} * runs);
            Skip(phoneticBytes);
        } else if (option & 0x08) {
            if (Remaining() < 2)
                NextContinue();
            uint16_t runs = 0;
            LoadLE(Take(2), 2, 0, runs);
            const bool wide = option & 0x01;
            Characters(text, wide ? size_t{2} * chars : chars, wide);
            Skip(uint64_t{4} * runs);
        } else {
            throw EXLSError("Unhandled string in SST [" + Hex2(option) + "]");
        }
    }

    const TCodePageConverter& Target() {
        if (!TargetConverter)
            TargetConverter = &Context.SharedStringTarget->Get();
        return *TargetConverter;
    }

    uint64_t Remaining() const { return RecordLength - Consumed; }

    const uint8_t* Take(uint64_t count) {
        if (Consumed + count > RecordLength)
            throw EXLSError("SST Buffer owerflow (" + std::to_string(count) + ")");
        const uint8_t* bytes = Cursor.Take(static_cast<size_t>(count));
        if (!bytes)
            throw EXLSError(kMsgStreamEnded);
        Consumed += count;
        return bytes;
    }

    void NextContinue() {
        TRecord header;
        if (!Cursor.ReadHeader(header) || header.Id != kIdContinue)
            throw EXLSError("CONTINUE record missing");
        RecordLength = header.Length;
        Consumed = 0;
    }

    void Add(TTextBuilder* text, const uint8_t* bytes, uint64_t count, bool wide) {
        if (!text)
            return;
        if (wide)
            text->Add16(bytes, static_cast<size_t>(count / 2));
        else
            text->Add8(bytes, static_cast<size_t>(count), false);
    }

    // `bytes` bytes of characters that may go on in CONTINUE records, each
    // continuation starting with an option byte that says whether the rest is
    // 8-bit or UTF-16.
    void Characters(TTextBuilder* text, uint64_t bytes, bool wide) {
        for (;;) {
            if (Remaining() >= bytes) {
                Add(text, Take(bytes), bytes, wide);
                return;
            }
            const uint64_t part = Remaining();
            Add(text, Take(part), part, wide);
            NextContinue();
            const uint8_t option = *Take(1);
            const uint64_t rest = bytes - part;
            if (option == 0) {
                bytes = wide ? rest / 2 : rest;
                wide = false;
            } else if (option == 1) {
                bytes = wide ? rest : 2 * rest;
                wide = true;
            } else {
                throw EXLSError("Unknown string [" + Hex2(option) + "] in SST");
            }
        }
    }

    // Formatting runs and phonetic data: no option byte at a CONTINUE.
    void Skip(uint64_t bytes) {
        for (;;) {
            const uint64_t part = std::min(Remaining(), bytes);
            Take(part);
            bytes -= part;
            if (bytes == 0)
                return;
            NextContinue();
        }
    }

    const TWalkContext& Context;
    TStreamCursor& Cursor;
    const TCodePageConverter* TargetConverter = nullptr;
    uint64_t RecordLength;
    uint64_t Consumed = 0;
};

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
    const bool biff8 = context.Level == 6;
    const size_t textAt = biff8 ? 3 : 2;
    const uint16_t count = record.U16(0);
    bool wide = biff8 && record.U8(2) != 0;
    // Characters still to come, and what this record holds of them.
    size_t left = count;
    std::string out;
    TTextBuilder text(*context.System, out);
    const uint8_t* bytes = record.Data + textAt;
    size_t available = record.Length - std::min<size_t>(record.Length, textAt);
    if (!record.Has(0, textAt))
        record.TooShort();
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
        // The rest must follow in a CONTINUE record.
        TRecord more;
        if (here * unit != available || !cursor.ReadHeader(more) || more.Id != kIdContinue ||
            !cursor.ReadData(more))
            record.TooShort();
        bytes = more.Data;
        available = more.Length;
        if (biff8) {
            if (available == 0)
                record.TooShort();
            wide = more.Data[0] != 0;
            ++bytes;
            --available;
        }
    }
    text.Finish();
    return out;
}

} // namespace

void TRecord::TooShort() const {
    char text[80];
    std::snprintf(text, sizeof(text), "Record 0x%04X at offset %" PRId64 " is too short", Id,
                  Offset);
    throw EXLSError(text);
}

void TStreamCursor::Seek(int64_t offset, int origin) {
    const int64_t base = origin == 1 ? Pos : 0;
    // Positions stay far below the int64 range: streams are under 2 GB and
    // offsets come from 32-bit fields.
    if (base + offset < 0)
        throw EXLSError(kMsgSeekBeforeStart);
    Pos = base + offset;
}

void TTextBuilder::Add8(const uint8_t* bytes, size_t count, bool windows1252) {
    Finish();
    if (!Target.TargetIsUtf8()) {
        Out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    // Most text is ASCII: one test over all of it, eight bytes at a time,
    // then it goes in whole.
    uint64_t bits = 0;
    size_t k = 0;
    for (; count - k >= 8; k += 8)
        bits |= LoadLEUnchecked<uint64_t>(bytes + k);
    for (; k < count; ++k)
        bits |= bytes[k];
    if ((bits & 0x8080808080808080u) == 0) {
        Out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    size_t i = 0;
    while (i < count) {
        // Runs of ASCII go in whole; eight bytes are tested at a time.
        size_t run = i;
        uint64_t word;
        while (LoadLE(bytes, count, run, word) && (word & 0x8080808080808080u) == 0)
            run += 8;
        while (run < count && bytes[run] < 0x80)
            ++run;
        Out.append(reinterpret_cast<const char*>(bytes + i), run - i);
        if (run == count)
            break;
        const uint8_t b = bytes[run];
        AppendCodePointAsUtf8(Out, windows1252 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
        i = run + 1;
    }
}

void TTextBuilder::Add16(const uint8_t* bytes, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        LoadLE(bytes, 2 * units, 2 * i, unit);
        Pending += static_cast<char16_t>(unit);
    }
}

void TTextBuilder::Finish() {
    if (Pending.empty())
        return;
    Target.AppendUtf16(Out, Pending.data(), Pending.size());
    Pending.clear();
}

std::shared_ptr<const TStringTable> BuildSharedStrings(const TWalkContext& context,
                                                       TStreamCursor& cursor, uint16_t length) {
    return TSharedStringReader(context, cursor, length).Read();
}

TStringTable::TSpot ReadSharedString(const TWalkContext& context, TStringTable::TSpot from,
                                     size_t skip, std::string& out) {
    TStreamCursor cursor(context.Data, context.Size, from.Pos);
    return TSharedStringReader(context, cursor, 0).ReadFrom(from, skip, out);
}

const std::string& SharedString(const TWalkContext& context, const TStringTable& table,
                                size_t index) {
    TStringTable::TRecent& recent = table.Recent(index);
    if (recent.Index != index) {
        // Not this slot's string until the text is whole: reading may fail.
        recent.Index = SIZE_MAX;
        recent.Text.clear();
        const size_t stride = TStringTable::kStride;
        ReadSharedString(context, table.Checkpoint(index / stride), index % stride, recent.Text);
        recent.Index = index;
    }
    return recent.Text;
}

bool CellMatches(const TRecord& record, int col, int row) {
    uint16_t cellRow;
    int64_t firstCol, lastCol;
    return CellSpan(record, cellRow, firstCol, lastCol) && cellRow == row && col >= firstCol &&
           col <= lastCol;
}

TCellValue CellValue(const TWalkContext& context, const TRecord& record, int col,
                     TStreamCursor& cursor, const TStringTable* strings) {
    switch (record.Id) {
    case kIdNumber:
        return TCellValue(record.F64(6));
    case kIdRk:
    case kIdRkB3:
        return TCellValue(RkNumber(record.U32(6)));
    case kIdMulRk: {
        const size_t entry = static_cast<size_t>(col - record.U16(2));
        return TCellValue(RkNumber(record.U32(6 + 6 * entry)));
    }
    case kIdLabel:
    case kIdRString:
        return TCellValue(TextField(context, record, 6));
    case kIdLabelSst: {
        const uint32_t index = record.U32(6);
        // A LABELSST without a table behaves as one with an empty table.
        if (!strings || index >= strings->size())
            throw EXLSError("List index out of bounds (" + std::to_string(index) + ")");
        return TCellValue(SharedString(context, *strings, index));
    }
    default: // the three FORMULA ids
        if (!record.Has(6, 8))
            record.TooShort();
        if (record.U8(12) != 0xFF || record.U8(13) != 0xFF)
            return TCellValue(record.F64(6));
        switch (record.U8(6)) {
        case 0:
            return TCellValue(FormulaString(context, cursor));
        case 1:
            return TCellValue(record.U8(8) ? *context.StrTRUE : *context.StrFALSE);
        case 2:
            return TCellValue(FormulaErrorText(record.U8(8)));
        default:
            return TCellValue(std::string());
        }
    }
}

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
    for (;;) {
        if (!cursor.ReadHeader(record) || record.Id == kIdEof)
            return false;
        if (!IsCellRecord(record.Id)) {
            cursor.SkipData(record);
            continue;
        }
        if (!cursor.ReadData(record))
            return false;
        if (CellMatches(record, col, row)) {
            value = CellValue(context, record, col, cursor, strings);
            return true;
        }
    }
}

bool StartsWithBof(const uint8_t* data, size_t size) {
    uint16_t id = 0;
    return LoadLE(data, size, 0, id) &&
           (id == kIdBof2 || id == kIdBof3 || id == kIdBof4 || id == kIdBof);
}

int BareStreamLevel(const uint8_t* data, size_t size) {
    uint16_t id = 0, length = 0;
    if (!LoadLE(data, size, 0, id) || !LoadLE(data, size, 2, length))
        return 0;
    switch (id) {
    case kIdBof2:
        return 1;
    case kIdBof3:
        return 2;
    case kIdBof4:
        return 3;
    case kIdBof:
        return length == 4 ? 1 : length == 8 ? 4 : 3;
    default:
        return 0;
    }
}

int WorkbookStreamLevel(const uint8_t* data, size_t size) {
    uint16_t id = 0, length = 0, version = 0;
    if (!LoadLE(data, size, 0, id) || !LoadLE(data, size, 2, length) || id != kIdBof ||
        length < 2 || !LoadLE(data, size, 4, version))
        return 0;
    return version == 0x0600 ? 6 : version == 0x0500 ? 5 : 0;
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
