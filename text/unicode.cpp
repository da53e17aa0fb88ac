#include "text/unicode.h"

void AppendCodePointAsUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16AsUtf8(std::string& out, const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendCodePointAsUtf8(out, code);
    }
}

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
