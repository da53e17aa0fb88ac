// xlscell: prints cells of a workbook as the reader sees them, one line per
// cell: "row col kind value", kind "number", "text" or "none".
//
//   xlscell [options] FILE SHEET COL ROW
//   xlscell [options] FILE SHEET --cols LIST --rows LIST
//
// A LIST is numbers and ranges: "1,3,4,6" or "0-65535". Rows are the outer
// loop. Options: --codepage N (shared strings' code page, 0 the system's),
// --walk (walk the stream for every lookup instead of using the index),
// --quiet (read the cells but print only how many were found; for timing),
// --count-rows COL (instead of --rows: rows from 0 while COL is found, the
// counting pass of the transactions loader).
#include "xls/xlsread.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

void Usage() {
    std::fprintf(
        stderr,
        "usage: xlscell [--codepage N] [--walk] [--quiet] FILE SHEET COL ROW\n"
        "       xlscell [--codepage N] [--walk] [--quiet] FILE SHEET --cols LIST --rows LIST\n"
        "       xlscell [--codepage N] [--walk] [--quiet] FILE SHEET --cols LIST --count-rows COL\n"
        "LIST: numbers and ranges, e.g. 1,3,4,6 or 0-65535\n");
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseList(const std::string& text, std::vector<int>& list) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-', 1);
        int first, last;
        if (dash == std::string::npos) {
            if (!ParseInt(item, first))
                return false;
            last = first;
        } else if (!ParseInt(item.substr(0, dash), first) ||
                   !ParseInt(item.substr(dash + 1), last) || last < first) {
            return false;
        }
        for (long long v = first; v <= last; ++v)
            list.push_back(static_cast<int>(v));
        start = comma + 1;
    }
    return !list.empty();
}

// Output through one buffer, written out when full.
class TOutput {
public:
    ~TOutput() { Flush(); }
    void Flush() {
        std::fwrite(Buffer, 1, Used, stdout);
        Used = 0;
    }
    void Put(char c) {
        Room(1);
        Buffer[Used++] = c;
    }
    void Put(const char* text, size_t n) {
        if (n > sizeof(Buffer) / 2) {
            Flush();
            std::fwrite(text, 1, n, stdout);
            return;
        }
        Room(n);
        std::memcpy(Buffer + Used, text, n);
        Used += n;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Number(double value) {
        Room(64);
        Used = static_cast<size_t>(std::to_chars(Buffer + Used, Buffer + Used + 64, value).ptr -
                                   Buffer);
    }
    void Number(int value) {
        Room(16);
        unsigned magnitude = static_cast<unsigned>(value);
        if (value < 0) {
            Buffer[Used++] = '-';
            magnitude = 0u - magnitude;
        }
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        while (n > 0)
            Buffer[Used++] = digits[--n];
    }

private:
    void Room(size_t n) {
        if (Used + n > sizeof(Buffer))
            Flush();
    }
    char Buffer[1 << 16];
    size_t Used = 0;
};

// Text is escaped so that every cell stays on one line.
void PutEscaped(TOutput& out, const std::string& text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escape = nullptr;
        switch (text[i]) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\n':
            escape = "\\n";
            break;
        default:
            continue;
        }
        out.Put(text.data() + start, i - start);
        out.Put(escape, 2);
        start = i + 1;
    }
    out.Put(text.data() + start, text.size() - start);
}

void PutCell(TOutput& out, int row, int col, bool found, const TCellValue& value) {
    out.Number(row);
    out.Put(' ');
    out.Number(col);
    if (!found || value.IsEmpty()) {
        out.Put(" none\n", 6);
    } else if (value.IsNumber()) {
        // The shortest text that reads back to the same double.
        out.Put(" number ", 8);
        out.Number(value.Number());
        out.Put('\n');
    } else {
        out.Put(" text ", 6);
        PutEscaped(out, value.Text());
        out.Put('\n');
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string cols, rows;
    int codePage = 0;
    int countCol = -1;
    bool walk = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--cols" || arg == "--rows" || arg == "--codepage" || arg == "--count-rows") &&
            i + 1 < argc) {
            const std::string next = argv[++i];
            if (arg == "--count-rows") {
                if (!ParseInt(next, countCol) || countCol < 0)
                    return Usage(), kUsageError;
            } else if (arg == "--cols")
                cols = next;
            else if (arg == "--rows")
                rows = next;
            else if (!ParseInt(next, codePage))
                return Usage(), kUsageError;
        } else if (arg == "--walk") {
            walk = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            positional.push_back(arg);
        }
    }

    int sheet = 0;
    std::vector<int> colList, rowList;
    const bool counted = countCol >= 0;
    const bool lists = !cols.empty() || !rows.empty() || counted;
    if (lists) {
        if (positional.size() != 2 || !ParseInt(positional[1], sheet) ||
            !ParseList(cols, colList) || (counted == !rows.empty()) ||
            (!counted && !ParseList(rows, rowList)))
            return Usage(), kUsageError;
    } else {
        int col, row;
        if (positional.size() != 4 || !ParseInt(positional[1], sheet) ||
            !ParseInt(positional[2], col) || !ParseInt(positional[3], row))
            return Usage(), kUsageError;
        colList.push_back(col);
        rowList.push_back(row);
    }

    TXLSRead reader;
    reader.FileName = positional[0];
    reader.SetCodepage(codePage);
    reader.UseIndex = !walk;
    // Not value-initialised: the buffer needs no zeroing.
    std::unique_ptr<TOutput> out(new TOutput);
    try {
        reader.Open();
        // Counted rows run from 0 while the column is found; no list needed.
        size_t rowCount = rowList.size();
        if (counted) {
            TCellValue value;
            rowCount = 0;
            while (reader.GetCellValue(sheet, countCol, static_cast<int>(rowCount), value))
                ++rowCount;
        }
        long found = 0;
        // One value per column for all rows: a text's storage is reused. A
        // lookup that finds nothing leaves the value alone, and then it is not
        // printed.
        std::vector<TCellValue> values(colList.size());
        for (size_t i = 0; i < rowCount; ++i) {
            const int row = counted ? static_cast<int>(i) : rowList[i];
            for (size_t c = 0; c < colList.size(); ++c) {
                const int col = colList[c];
                TCellValue& value = values[c];
                const bool isFound = reader.GetCellValue(sheet, col, row, value);
                found += isFound;
                if (!quiet)
                    PutCell(*out, row, col, isFound, value);
            }
        }
        reader.Close();
        if (quiet)
            std::printf("%ld of %zu cells found\n", found, rowCount * colList.size());
    } catch (const std::exception& e) {
        // The cells before the failing one are still printed.
        out->Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    out->Flush();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
