// Inside the workbook reader: BIFF record ids, one record as the walks see
// it, the workbook stream held in memory, and what the decoders need besides
// the stream. Every other inner part of the reader stands on this one.
#pragma once

#include "xls/codepage.h"
#include "xls/lebytes.h"
#include "xls/xlserror.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TSharedStringConverter;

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
    void Seek(int64_t offset, int origin) {
        const int64_t base = origin == 1 ? Pos : 0;
        // Positions stay far below the int64 range: streams are under 2 GB
        // and offsets come from 32-bit fields.
        if (base + offset < 0)
            SeekBeforeStart();
        Pos = base + offset;
    }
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
    [[noreturn]] static void SeekBeforeStart();

    const uint8_t* Data;
    size_t SizeBytes;
    int64_t Pos;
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
