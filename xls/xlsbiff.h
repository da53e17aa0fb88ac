// Inside the workbook reader: the stream held in memory, BIFF records, text
// fields, the shared-string table, the cell matcher and the lookup walk done
// record by record from the stream's start. xlsindex.h answers the same
// questions faster; both share everything below that decides a value.
#pragma once

#include "xls/cellvalue.h"
#include "xls/codepage.h"
#include "xls/largealloc.h"
#include "xls/lebytes.h"
#include "xls/xlserror.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Record ids as the BIFF formats define them.
constexpr uint16_t kIdBof2 = 0x0009;
constexpr uint16_t kIdBof3 = 0x0209;
constexpr uint16_t kIdBof4 = 0x0409;
constexpr uint16_t kIdBof = 0x0809; // BIFF5 on
constexpr uint16_t kIdFormulaB3 = 0x0006;
constexpr uint16_t kIdEof = 0x000A;
constexpr uint16_t kIdContinue = 0x003C;
constexpr uint16_t kIdRkB3 = 0x007E;
constexpr uint16_t kIdBoundSheet = 0x0085;
constexpr uint16_t kIdMulRk = 0x00BD;
constexpr uint16_t kIdRString = 0x00D6;
constexpr uint16_t kIdDbCell = 0x00D7;
constexpr uint16_t kIdSst = 0x00FC;
constexpr uint16_t kIdLabelSst = 0x00FD;
constexpr uint16_t kIdNumber = 0x0203;
constexpr uint16_t kIdLabel = 0x0204;
constexpr uint16_t kIdFormula = 0x0206;
constexpr uint16_t kIdString = 0x0207;
constexpr uint16_t kIdRow = 0x0208;
constexpr uint16_t kIdIndex = 0x020B;
constexpr uint16_t kIdRk = 0x027E;
constexpr uint16_t kIdArray = 0x0221;
constexpr uint16_t kIdTable = 0x0236;
constexpr uint16_t kIdShrFmla = 0x04BC;
constexpr uint16_t kIdFormulaB4 = 0x0406;

// Every BOF id has this low byte; a sheet's BOF is taken by it alone.
inline bool IsBofId(uint16_t id) {
    return (id & 0xFF) == (kIdBof & 0xFF);
}

// Format detection, by the BOF record that starts every BIFF stream.
// True when the bytes start with one of the four BOF ids; two bytes are
// enough.
bool StartsWithBof(const uint8_t* data, size_t size);
// A bare worksheet stream (no compound file): the level its BOF names, 1 to
// 4 (1 to 3 for BIFF2 to BIFF4, 4 for BIFF5; the BIFF5 id with a 4-byte BOF
// is BIFF2's, with 6 BIFF3's, and a BIFF8 BOF of 16 bytes passes for BIFF4).
// 0 when the stream does not start with a whole BOF header.
int BareStreamLevel(const uint8_t* data, size_t size);
// The level a compound file's workbook stream names in its BOF's version
// field: 6 for BIFF8, 5 for BIFF5/7; 0 when it does not say.
int WorkbookStreamLevel(const uint8_t* data, size_t size);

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

// The records the walks hand to the cell matcher. A table rather than a
// chain of comparisons: every record of a sheet goes through this test.
inline bool IsCellRecord(uint16_t id) {
    static constexpr auto kCellIds = [] {
        std::array<bool, kIdFormulaB4 + 1> table{};
        for (uint16_t cell : {kIdFormulaB3, kIdRkB3, kIdMulRk, kIdRString, kIdLabelSst, kIdNumber,
                              kIdLabel, kIdFormula, kIdRk, kIdFormulaB4})
            table[cell] = true;
        return table;
    }();
    return id < kCellIds.size() && kCellIds[id];
}

// One record: header fields, where it starts in the stream, and its data.
// Fields are read through the bounds-checked helpers; a field that lies
// outside the data fails the lookup.
struct TRecord {
    uint16_t Id = 0;
    uint16_t Length = 0;
    int64_t Offset = 0; // of the header
    const uint8_t* Data = nullptr;

    bool Has(size_t offset, size_t count) const { return RangeInside(Length, offset, count); }
    uint8_t U8(size_t offset) const { return Field<uint8_t>(offset); }
    uint16_t U16(size_t offset) const { return Field<uint16_t>(offset); }
    int16_t I16(size_t offset) const { return Field<int16_t>(offset); }
    uint32_t U32(size_t offset) const { return Field<uint32_t>(offset); }
    double F64(size_t offset) const { return Field<double>(offset); }
    [[noreturn]] void TooShort() const;

private:
    template <class T> T Field(size_t offset) const {
        T value{};
        if (!LoadLE(Data, Length, offset, value))
            TooShort();
        return value;
    }
};

// The workbook stream, held in memory and read like the stream it came from.
class TStreamCursor {
public:
    TStreamCursor(const uint8_t* data, size_t size, int64_t position)
        : Data(data), SizeBytes(size), Pos(position) {}
    int64_t Position() const { return Pos; }
    size_t Size() const { return SizeBytes; }
    // Origin 0 from the start, 1 from the current position. A position before
    // the start fails; one past the end reads nothing.
    void Seek(int64_t offset, int origin);
    // Reads a record header into `record`; false when fewer than 4 bytes remain.
    bool ReadHeader(TRecord& record) {
        const int64_t start = Pos;
        const uint8_t* header = Take(4);
        if (!header)
            return false;
        record.Offset = start;
        LoadLE(header, 4, 0, record.Id);
        LoadLE(header, 4, 2, record.Length);
        record.Data = nullptr;
        return true;
    }
    // Reads the data of the header just read; false when the stream ends
    // before the record does. A record cut short counts as the stream's end.
    bool ReadData(TRecord& record) {
        record.Data = Take(record.Length);
        return record.Data != nullptr;
    }
    bool ReadRecord(TRecord& record) { return ReadHeader(record) && ReadData(record); }
    void SkipData(const TRecord& record) { Seek(record.Length, 1); }
    // Points at `count` bytes at the position and moves past them; nullptr
    // (and the position at the end) when fewer remain.
    const uint8_t* Take(size_t count) {
        if (Pos < 0 || !RangeInside(SizeBytes, static_cast<size_t>(Pos), count)) {
            if (Pos < static_cast<int64_t>(SizeBytes))
                Pos = static_cast<int64_t>(SizeBytes);
            return nullptr;
        }
        const uint8_t* bytes = Data + Pos;
        Pos += static_cast<int64_t>(count);
        return bytes;
    }

private:
    const uint8_t* Data;
    size_t SizeBytes;
    int64_t Pos;
};

// The shared strings: where every eighth one starts, decoded when a cell
// asks for it. Tables of 100,000 strings are common; most are never asked
// for twice, so holding their text, or even where each starts, would cost
// more than reading past a few strings again.
class TStringTable {
public:
    // A place where the table's reading stands: before a string's header,
    // inside the SST or CONTINUE record that ends at RecordEnd. With fewer
    // than 3 bytes left there, the string starts in the next record.
    struct TSpot {
        uint32_t Pos;
        uint32_t RecordEnd;
    };
    static constexpr size_t kStride = 8;

    size_t size() const { return Count; }
    // Where string k * kStride starts.
    const TSpot& Checkpoint(size_t k) const { return Checkpoints[k]; }
    void AddCheckpoint(TSpot spot) { Checkpoints.push_back(spot); }
    void Reserve(size_t strings) { Checkpoints.reserve(strings / kStride + 1); }
    void SetSize(size_t strings) { Count = strings; }

    // A few strings decoded lately: columns such as a transaction's type hold
    // the same few strings on every row. A table lives for one code page.
    struct TRecent {
        size_t Index = SIZE_MAX;
        std::string Text;
    };
    TRecent& Recent(size_t i) const { return RecentTexts[i % RecentTexts.size()]; }
    // Where the string after the last one decoded starts: lookups down a
    // column of unique strings ask for them in order.
    struct TNext {
        size_t Index = SIZE_MAX;
        TSpot At{};
    };
    TNext& Next() const { return NextString; }

private:
    size_t Count = 0;
    TLargeVector<TSpot> Checkpoints;
    mutable std::array<TRecent, 64> RecentTexts;
    mutable TNext NextString;
};

// Appends 8-bit text in a target code page, made of workbook characters, to
// `out`.
class TTextBuilder {
public:
    TTextBuilder(const TCodePageConverter& target, std::string& out) : Target(target), Out(out) {}
    // 8-bit characters: Latin-1 in BIFF8, Windows-1252 in older formats.
    // Converted when the target is UTF-8, taken byte for byte otherwise.
    void Add8(const uint8_t* bytes, size_t count, bool windows1252);
    // UTF-16LE characters, `units` of them.
    void Add16(const uint8_t* bytes, size_t units);
    // Ends one text: converts what UTF-16 is still pending.
    void Finish();

private:
    const TCodePageConverter& Target;
    std::string& Out;
    std::u16string Pending; // kept whole so surrogate pairs survive splits
};

// Gives the converter for shared strings, made when first needed so that a
// workbook without shared strings never asks for the code page.
class TSharedStringConverter {
public:
    // The code page of the lookup under way; 0 is the system's.
    void SetCodepage(int codePage) { Codepage = codePage; }
    const TCodePageConverter& Get() const {
        if (!Made || MadeCodepage != Codepage) {
            Made = CreateCodePageConverter(Codepage);
            MadeCodepage = Codepage;
        }
        return *Made;
    }

private:
    int Codepage = 0;
    mutable std::unique_ptr<TCodePageConverter> Made;
    mutable int MadeCodepage = -1;
};

// What the walks need besides the stream.
struct TWalkContext {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    int Level = 0;
    const std::string* StrTRUE = nullptr;
    const std::string* StrFALSE = nullptr;
    // The system's code page, for text stored in cells.
    const TCodePageConverter* System = nullptr;
    // The `Codepage` setting's converter, for shared strings.
    const TSharedStringConverter* SharedStringTarget = nullptr;
};

// Reads the shared-string table whose SST header `cursor` has just read,
// leaving the cursor just after the last string. Every string is read through
// (so every failure shows here), but none is kept.
std::shared_ptr<const TStringTable> BuildSharedStrings(const TWalkContext& context,
                                                       TStreamCursor& cursor, uint16_t length);

// Reads past `skip` strings from `from`, then the next string's text into
// `out`, all as BuildSharedStrings reads them; returns where the string after
// it starts.
TStringTable::TSpot ReadSharedString(const TWalkContext& context, TStringTable::TSpot from,
                                     size_t skip, std::string& out);

// The text of string `index` of a table that BuildSharedStrings made, read
// in full from its checkpoint. The reference holds until the table's next
// decoding.
const std::string& SharedString(const TWalkContext& context, const TStringTable& table,
                                size_t index);

// Remembers tables by the SST record's offset, with where each ended.
struct TSharedStringCache {
    struct TEntry {
        std::shared_ptr<const TStringTable> Table;
        int64_t End = 0;
    };
    std::map<int64_t, TEntry> Tables;
};

// The cells a record holds: its row and an inclusive column range. False for
// records that are not cell records or too short to name a cell.
inline bool CellSpan(const TRecord& record, uint16_t& row, int64_t& firstCol, int64_t& lastCol) {
    if (!IsCellRecord(record.Id) || !record.Has(0, 4))
        return false;
    row = record.U16(0);
    firstCol = record.U16(2);
    lastCol = firstCol;
    if (record.Id == kIdMulRk) {
        // k entries of 6 bytes after the first column; the last column field
        // at the end is not read.
        const int entries = (static_cast<int>(record.Length) - 6) / 6;
        if (entries <= 0)
            return false;
        lastCol = firstCol + entries - 1;
    }
    return true;
}
bool CellMatches(const TRecord& record, int col, int row);
// The value of a record that holds the cell (row, col). A string-result
// formula reads the record after it from `cursor`, which stands just after
// `record`. Throws for a record too short for its value or a shared-string
// index outside `strings`.
TCellValue CellValue(const TWalkContext& context, const TRecord& record, int col,
                     TStreamCursor& cursor, const TStringTable* strings);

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
