// libFuzzer target: the CSV parser on arbitrary bytes. Besides crashes (with
// AddressSanitizer and UndefinedBehaviorSanitizer) it checks what must hold
// for any input: text bound for UTF-8 is valid UTF-8, a failure leaves
// nothing, only a quote or a NUL byte can fail a parse, and every row and
// field comes from the bytes (no more rows than lines, no more fields than
// separators and rows, whichever of the separators the parser took).
#include "spreadsheet/csvsource.h"
#include "xls/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80                 ? 1
                         : c >= 0xC2 && c <= 0xDF ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "csvfuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto utf8 = CreateCodePageConverter(65001);
    static const auto ansi = CreateCodePageConverter(1252);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool mayFail =
        bytes.find('"') != std::string_view::npos || bytes.find('\0') != std::string_view::npos;
    const size_t lineEnds = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                                std::count(bytes.begin(), bytes.end(), '\r'));

    for (const TCodePageConverter* target : {utf8.get(), ansi.get()}) {
        TCsvTable table;
        try {
            table.Parse(std::string(bytes), *target, "fuzz.csv");
        } catch (const ECsvError& e) {
            const std::string_view message(e.what());
            Check(mayFail, "a parse failed without a quote or NUL byte");
            Check(table.RowCount() == 0, "a failed parse kept rows");
            Check(message.rfind("Line ", 0) == 0 ||
                      message == "\"fuzz.csv\" is neither an Excel workbook nor a text file of "
                                 "transactions",
                  "an unclosed quote without its line, or another error");
            continue;
        }
        const char sep = table.Delimiter();
        Check(sep == ',' || sep == ';' || sep == '\t', "a separator the parser does not offer");
        const size_t separators = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), sep));
        Check(static_cast<size_t>(table.RowCount()) <= lineEnds + 1, "more rows than lines");
        size_t fields = 0;
        for (int r = 0; r < table.RowCount(); ++r) {
            Check(table.FieldCount(r) >= 1, "a row without a field");
            fields += static_cast<size_t>(table.FieldCount(r));
            for (int c = 0; c < table.FieldCount(r); ++c) {
                const std::string_view field = table.Field(r, c);
                if (target->TargetIsUtf8())
                    Check(ValidUtf8(field), "invalid UTF-8 handed out");
                double number;
                CsvFieldNumber(field, number);
            }
            Check(table.Field(r, table.FieldCount(r)).empty(), "a field past the row's last");
        }
        Check(fields <= separators + static_cast<size_t>(table.RowCount()),
              "more fields than separators");
    }
    return 0;
}
