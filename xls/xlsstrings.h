// The shared-string table of a BIFF8 workbook: the SST record and its
// CONTINUE records, read through once, each string decoded when a cell asks
// for it.
#pragma once

#include "xls/largealloc.h"
#include "xls/xlsrecord.h"
#include "xls/xlstext.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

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
// from its checkpoint or from the string after the last one decoded,
// whichever is nearer. The reference holds until the table's next decoding.
// Fails a lookup whose LABELSST index lies outside the table.
[[noreturn]] void SharedStringIndexOutOfRange(uint32_t index);
const std::string& DecodeSharedString(const TWalkContext& context, const TStringTable& table,
                                      size_t index);
inline const std::string& SharedString(const TWalkContext& context, const TStringTable& table,
                                       size_t index) {
    // Columns such as a transaction's type hold the same few strings.
    const TStringTable::TRecent& recent = table.Recent(index);
    return recent.Index == index ? recent.Text : DecodeSharedString(context, table, index);
}

// Remembers tables by the SST record's offset, with where each ended.
struct TSharedStringCache {
    struct TEntry {
        std::shared_ptr<const TStringTable> Table;
        int64_t End = 0;
    };
    std::map<int64_t, TEntry> Tables;
};
