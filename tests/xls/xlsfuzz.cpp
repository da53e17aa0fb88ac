// libFuzzer target: Open and lookups on arbitrary bytes. Besides finding
// crashes (with AddressSanitizer and UndefinedBehaviorSanitizer), it checks
// that the index answers every lookup as the walk from the stream's start
// does, failures and their messages included. Only the reader's own error
// is an answer; any other exception escapes and counts as a crash.
#include "xls/xlserror.h"
#include "xls/xlsread.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string TryOpen(TXLSRead& reader, const uint8_t* data, size_t size) {
    try {
        reader.OpenMemory(data, size);
        return "open " + std::to_string(reader.FormatLevel());
    } catch (const EXLSError& e) {
        return std::string("!") + e.what();
    }
}

std::string Outcome(TXLSRead& reader, int sheet, int col, int row) {
    try {
        TCellValue value;
        if (!reader.GetCellValue(sheet, col, row, value))
            return value.IsEmpty() ? "-" : "-changed";
        if (value.IsNumber()) {
            char text[64];
            std::snprintf(text, sizeof(text), "n:%.17g", value.Number());
            return text;
        }
        return value.IsText() ? "t:" + value.Text() : "empty";
    } catch (const EXLSError& e) {
        return std::string("!") + e.what();
    }
}

void Check(const std::string& walked, const std::string& indexed, const char* what, int sheet,
           int col, int row) {
    if (walked == indexed)
        return;
    std::fprintf(stderr, "%s differs at sheet %d col %d row %d:\n  walk:  %s\n  index: %s\n", what,
                 sheet, col, row, walked.c_str(), indexed.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TXLSRead indexed, walked;
    walked.UseIndex = false;
    const std::string opened = TryOpen(indexed, data, size);
    Check(TryOpen(walked, data, size), opened, "Open", 0, 0, 0);
    if (opened[0] == '!')
        return 0;

    // Small coordinates, where mutated fixtures keep their cells, and one
    // lookup taken from the input's last bytes.
    static const int kRows[] = {0, 1, 2, 5, 32};
    static const int kCols[] = {0, 1, 3, 6};
    for (int sheet = 0; sheet < 2; ++sheet)
        for (int row : kRows)
            for (int col : kCols)
                Check(Outcome(walked, sheet, col, row), Outcome(indexed, sheet, col, row), "lookup",
                      sheet, col, row);
    if (size >= 4) {
        const int row = data[size - 1] | (data[size - 2] << 8);
        const int col = data[size - 3] % 16;
        const int sheet = data[size - 4] % 4;
        Check(Outcome(walked, sheet, col, row), Outcome(indexed, sheet, col, row), "lookup", sheet,
              col, row);
    }
    indexed.SetCodepage(1252);
    walked.SetCodepage(1252);
    for (int row : kRows)
        Check(Outcome(walked, 0, 1, row), Outcome(indexed, 0, 1, row), "code page lookup", 0, 1,
              row);
    return 0;
}
