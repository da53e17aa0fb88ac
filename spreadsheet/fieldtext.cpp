#include "spreadsheet/fieldtext.h"

#include "text/codepage.h"
#include "text/unicode.h"

namespace {

bool IsAscii(std::string_view text) {
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

} // namespace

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
