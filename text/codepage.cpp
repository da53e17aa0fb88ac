#include "text/codepage.h"

void Windows1252ToUtf16(std::string_view text, std::u16string& out) {
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        out += b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char16_t>(b);
    }
}
