#include "xls/xlsstrings.h"

#include "xls/lebytes.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kMsgStreamEnded = "Unexpected end of the workbook stream";

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof(text), "%.2X", value & 0xFF);
    return text;
}

// A string's header: its character count and option byte.
struct TStringHeader {
    uint16_t Chars = 0;
    uint8_t Option = 0;
};

// The header at `pos` of bytes that end at `end`; false when it does not lie
// wholly before the end.
bool StringHeaderAt(const uint8_t* data, size_t end, size_t pos, TStringHeader& header) {
    return RangeInside(end, pos, 3) && LoadLE(data, end, pos, header.Chars) &&
           LoadLE(data, end, pos + 2, header.Option);
}

// Nearly every string is plain (option byte 0 or 1, no runs, no phonetic
// data) and lies wholly inside its record. True for such a string at `pos`,
// with its header and the bytes of its characters; false for any other, which
// needs the full reading.
bool PlainStringAt(const uint8_t* data, size_t end, size_t pos, TStringHeader& header,
                   size_t& charBytes) {
    if (!StringHeaderAt(data, end, pos, header) || header.Option > 1)
        return false;
    charBytes = header.Option ? size_t{2} * header.Chars : header.Chars;
    return RangeInside(end, pos + 3, charBytes);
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
        TStringHeader header;
        size_t charBytes = 0;
        while (n < limit && PlainStringAt(data, end, at, header, charBytes)) {
            if ((index + n) % TStringTable::kStride == 0)
                table.AddCheckpoint({static_cast<uint32_t>(at), static_cast<uint32_t>(recordEnd)});
            at += 3 + charBytes;
            ++n;
        }
        Consumed += at - first;
        Cursor.Seek(static_cast<int64_t>(at), 0);
        return n;
    }

    // Reads one string from its header on; its characters go to `text`
    // unless that is null.
    void String(TTextBuilder* text) {
        TStringHeader header;
        StringHeaderAt(Take(3), 3, 0, header);
        // The code page must exist even when no string is ever asked for.
        Target();
        const uint16_t chars = header.Chars;
        const uint8_t option = header.Option;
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

} // namespace

std::shared_ptr<const TStringTable> BuildSharedStrings(const TWalkContext& context,
                                                       TStreamCursor& cursor, uint16_t length) {
    return TSharedStringReader(context, cursor, length).Read();
}

TStringTable::TSpot ReadSharedString(const TWalkContext& context, TStringTable::TSpot from,
                                     size_t skip, std::string& out) {
    TStreamCursor cursor(context.Data, context.Size, from.Pos);
    return TSharedStringReader(context, cursor, 0).ReadFrom(from, skip, out);
}

namespace {

// From `from`, steps over `skip` plain strings and decodes the next into
// `out`; false, `out` undefined, when any of them is not plain (the full
// reading then does it all).
bool PlainSharedString(const TWalkContext& context, TStringTable::TSpot from, size_t skip,
                       std::string& out, TStringTable::TSpot& next) {
    const size_t end = std::min<size_t>(from.RecordEnd, context.Size);
    size_t pos = from.Pos;
    TStringHeader header;
    size_t charBytes = 0;
    for (size_t k = 0;; ++k) {
        if (!PlainStringAt(context.Data, end, pos, header, charBytes))
            return false;
        if (k == skip) {
            out.clear();
            TTextBuilder text(context.SharedStringTarget->Get(), out);
            // PlainStringAt has checked that the characters lie before `end`.
            const uint8_t* chars = context.Data + pos + 3;
            if (header.Option == 0)
                text.Add8(chars, header.Chars, false);
            else
                text.Add16(chars, header.Chars);
            text.Finish();
            next = {static_cast<uint32_t>(pos + 3 + charBytes), from.RecordEnd};
            return true;
        }
        pos += 3 + charBytes;
    }
}

} // namespace

void SharedStringIndexOutOfRange(uint32_t index) {
    throw EXLSError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& DecodeSharedString(const TWalkContext& context, const TStringTable& table,
                                      size_t index) {
    TStringTable::TRecent& recent = table.Recent(index);
    // Not this slot's string until the text is whole: reading may fail.
    recent.Index = SIZE_MAX;
    const size_t stride = TStringTable::kStride;
    TStringTable::TNext& next = table.Next();
    TStringTable::TSpot from = table.Checkpoint(index / stride);
    size_t skip = index % stride;
    // Reading on from the string after the last one decoded, when that is
    // nearer than the checkpoint.
    if (next.Index <= index && next.Index >= index - skip) {
        from = next.At;
        skip = index - next.Index;
    }
    TStringTable::TSpot after;
    if (!PlainSharedString(context, from, skip, recent.Text, after)) {
        recent.Text.clear();
        after = ReadSharedString(context, from, skip, recent.Text);
    }
    next.Index = index + 1;
    next.At = after;
    recent.Index = index;
    return recent.Text;
}
