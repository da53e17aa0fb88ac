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

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 4);
    const auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    const size_t units = bytes.size() / 2;
    for (size_t u = 0; u < units; ++u) {
        uint32_t code = unit(2 * u);
        if (code >= 0xD800 && code <= 0xDBFF && u + 1 < units) {
            const uint32_t low = unit(2 * (u + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++u;
            }
        }
        AppendCodePointAsUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
    }
    if (bytes.size() % 2 != 0)
        AppendCodePointAsUtf8(out, 0xFFFD);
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
