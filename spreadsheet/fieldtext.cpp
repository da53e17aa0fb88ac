#include "spreadsheet/fieldtext.h"

#include <cstdint>

#include "xls/codepage.h"

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= extra; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += extra + 1;
    }
    return true;
}

namespace {

// Valid UTF-8 as UTF-16.
void Utf8ToUtf16(std::string_view text, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint32_t code = *p;
        int extra = code < 0x80 ? 0 : code < 0xE0 ? 1 : code < 0xF0 ? 2 : 3;
        if (extra > 0)
            code &= 0x3F >> extra;
        for (int i = 1; i <= extra; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
}

void Windows1252ToUtf16(std::string_view text, std::u16string& out) {
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        out += b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char16_t>(b);
    }
}

bool IsAscii(std::string_view text) {
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

} // namespace

void TUtf16ToUtf8::Unit(uint32_t unit, std::string& out) {
    if (High != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendCodePointAsUtf8(out, 0x10000 + ((High - 0xD800) << 10) + (unit - 0xDC00));
            High = 0;
            return;
        }
        AppendCodePointAsUtf8(out, 0xFFFD);
        High = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        High = unit;
    else
        AppendCodePointAsUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
}

void TUtf16ToUtf8::Append(std::string_view bytes, std::string& out) {
    size_t i = 0;
    const auto pair = [&](unsigned char a, unsigned char b) {
        return BigEndian ? (uint32_t{a} << 8) | b : (uint32_t{b} << 8) | a;
    };
    if (OddByte >= 0 && !bytes.empty()) {
        Unit(pair(static_cast<unsigned char>(OddByte), static_cast<unsigned char>(bytes[0])), out);
        OddByte = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        Unit(pair(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])),
             out);
    if (i < bytes.size())
        OddByte = static_cast<unsigned char>(bytes[i]);
}

void TUtf16ToUtf8::Finish(std::string& out) {
    if (High != 0)
        AppendCodePointAsUtf8(out, 0xFFFD);
    if (OddByte >= 0)
        AppendCodePointAsUtf8(out, 0xFFFD);
    High = 0;
    OddByte = -1;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 4);
    TUtf16ToUtf8 decoder(bigEndian);
    decoder.Append(bytes, out);
    decoder.Finish(out);
    return out;
}

TFieldEncoding FieldEncoding(std::string_view bytes) {
    if (IsAscii(bytes))
        return TFieldEncoding::Ascii;
    return IsValidUtf8(bytes) ? TFieldEncoding::Utf8 : TFieldEncoding::Windows1252;
}

void AppendFieldText(std::string& out, std::string_view bytes, const TCodePageConverter& target,
                     std::u16string& scratch) {
    const TFieldEncoding encoding = FieldEncoding(bytes);
    // ASCII is the same in every target; UTF-8 stays as it is when the
    // program's text is UTF-8 too. Anything else goes through UTF-16 to the
    // target code page, as workbook text does.
    if (encoding == TFieldEncoding::Ascii ||
        (encoding == TFieldEncoding::Utf8 && target.TargetIsUtf8())) {
        out.append(bytes);
        return;
    }
    scratch.clear();
    if (encoding == TFieldEncoding::Utf8)
        Utf8ToUtf16(bytes, scratch);
    else
        Windows1252ToUtf16(bytes, scratch);
    target.AppendUtf16(out, scratch.data(), scratch.size());
}
