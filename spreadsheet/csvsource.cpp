#include "spreadsheet/csvsource.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/filebytes.h"
#include "core/fileio.h"
#include "xls/codepage.h"

namespace {

// Field offsets are kept in 32 bits.
constexpr uint64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

// A transactions export is far smaller; the parse takes several times the
// file's size in memory, so a larger file (or anything else picked by
// mistake) is refused before it is read.
constexpr uint64_t kMaxCsvFileBytes = uint64_t{64} << 20;

// The file's bytes; failures are this source's errors.
std::string ReadCsvFile(const std::string& path) {
    try {
        return ReadWholeFile(path, kMaxCsvFileBytes);
    } catch (const std::runtime_error& e) {
        throw ECsvError(e.what());
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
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

// UTF-16 text (what "Unicode text" exports are) after its byte-order mark, as
// UTF-8. A lone surrogate or a last odd byte becomes U+FFFD, as editors show
// them, rather than losing the file.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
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

// The field separator: of comma, semicolon and tab, the one that stands most
// often outside quotes in the first lines; a comma when there is a tie or
// none. Semicolons are what spreadsheet programs write where the comma is the
// decimal sign, tabs what their text exports write.
char DetectDelimiter(std::string_view text) {
    const char candidates[3] = {',', ';', '\t'};
    size_t counts[3] = {};
    bool quoted = false;
    int lines = 0;
    for (size_t i = 0; i < text.size() && lines < 10; ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted; // a doubled quote flips twice
        } else if (quoted) {
            continue;
        } else if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++lines;
        } else {
            for (int k = 0; k < 3; ++k)
                if (c == candidates[k])
                    ++counts[k];
        }
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

// 1-based line of the byte at `pos`: CR LF, LF and CR each end a line.
int LineAt(std::string_view bytes, size_t pos) {
    int line = 1;
    for (size_t i = 0; i < pos && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

std::string Where(const std::string& fileName, int line) {
    return "Line " + std::to_string(line) + " of \"" + PathAsText(fileName) + "\"";
}

} // namespace

// ---------------------------------------------------------------- table

void TCsvTable::Clear() {
    Text.clear();
    FieldEnds.clear();
    RowStarts.clear();
    Separator = ',';
    EncodingName = "UTF-8";
}

int TCsvTable::FieldCount(int row) const {
    if (row < 0 || row >= RowCount())
        return 0;
    const size_t next =
        static_cast<size_t>(row) + 1 < RowStarts.size() ? RowStarts[row + 1] : FieldEnds.size();
    return static_cast<int>(next - RowStarts[row]);
}

std::string_view TCsvTable::Field(int row, int col) const {
    if (col < 0 || col >= FieldCount(row))
        return {};
    const size_t index = RowStarts[row] + static_cast<size_t>(col);
    const size_t start = index == 0 ? 0 : FieldEnds[index - 1];
    return std::string_view(Text).substr(start, FieldEnds[index] - start);
}

void TCsvTable::Parse(std::string_view bytes, const TCodePageConverter& target,
                      const std::string& fileName) {
    try {
        const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE";
        if (littleEndian || bytes.substr(0, 2) == "\xFE\xFF") {
            // The rest of the parse sees UTF-8; line numbers stay the same.
            const std::string text = Utf16ToUtf8(bytes.substr(2), !littleEndian);
            ParseRows(text, target, fileName);
            EncodingName = "UTF-16";
        } else {
            ParseRows(bytes, target, fileName);
        }
    } catch (...) {
        Clear(); // a malformed file loads nothing
        throw;
    }
}

void TCsvTable::ParseRows(std::string_view bytes, const TCodePageConverter& target,
                          const std::string& fileName) {
    Clear();
    if (const void* nul = std::memchr(bytes.data(), 0, bytes.size())) {
        const size_t pos = static_cast<size_t>(static_cast<const char*>(nul) - bytes.data());
        throw ECsvError(Where(fileName, LineAt(bytes, pos)) +
                        " holds a NUL byte: the file is neither an Excel workbook nor a CSV "
                        "text file");
    }
    if (bytes.size() > kMaxFileBytes)
        throw ECsvError("File is too large");
    size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3; // the byte-order mark is no part of the first field
    const bool utf8 = IsValidUtf8(bytes.substr(pos));
    EncodingName = utf8 ? "UTF-8" : "Windows-1252";
    const char sep = Separator = DetectDelimiter(bytes.substr(pos));
    // UTF-8 stays as it is when the program's text is UTF-8 too; anything else
    // goes through UTF-16 to the target code page, as workbook text does.
    const bool asIs = utf8 && target.TargetIsUtf8();

    std::string raw;     // one field's bytes as in the file, when converting
    std::u16string wide; // the same as UTF-16
    // Fields that need no conversion go straight into Text.
    std::string& out = asIs ? Text : raw;
    if (asIs)
        Text.reserve(bytes.size() - pos);
    auto endField = [&] {
        if (!asIs) {
            wide.clear();
            if (utf8)
                Utf8ToUtf16(raw, wide);
            else
                Windows1252ToUtf16(raw, wide);
            target.AppendUtf16(Text, wide.data(), wide.size());
            raw.clear();
        }
        if (Text.size() > kMaxFileBytes)
            throw ECsvError("File is too large");
        FieldEnds.push_back(static_cast<uint32_t>(Text.size()));
    };

    const size_t size = bytes.size();
    int line = 1;
    while (pos < size) {
        // One row: fields up to a line end or the end of the file.
        RowStarts.push_back(static_cast<uint32_t>(FieldEnds.size()));
        for (;;) {
            if (pos < size && bytes[pos] == '"') {
                const int openedOn = line;
                ++pos;
                for (;;) {
                    const size_t quote = bytes.find('"', pos);
                    if (quote == std::string_view::npos)
                        throw ECsvError(Where(fileName, openedOn) +
                                        ": a quoted field is not closed before the end of the "
                                        "file");
                    for (size_t i = pos; i < quote; ++i)
                        if (bytes[i] == '\n' ||
                            (bytes[i] == '\r' && (i + 1 >= size || bytes[i + 1] != '\n')))
                            ++line;
                    out.append(bytes.data() + pos, quote - pos);
                    pos = quote + 1;
                    if (pos < size && bytes[pos] == '"') {
                        out += '"'; // a doubled quote stands for one
                        ++pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote: taken as it is,
            // as spreadsheets do, up to the next separator or line end.
            size_t end = pos;
            while (end < size && bytes[end] != sep && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            out.append(bytes.data() + pos, end - pos);
            pos = end;
            endField();
            if (pos < size && bytes[pos] == sep) {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < size) {
            // A line end: CR LF, LF or CR.
            if (bytes[pos] == '\r' && pos + 1 < size && bytes[pos + 1] == '\n')
                ++pos;
            ++pos;
            ++line;
        }
    }
}

// ---------------------------------------------------------------- numbers

bool CsvFieldNumber(std::string_view field, double& number, bool decimalComma) {
    size_t first = 0, last = field.size();
    while (first < last && static_cast<unsigned char>(field[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(field[last - 1]) <= 32)
        --last;
    std::string_view text = field.substr(first, last - first);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Digits, an optional point with digits, an optional exponent: no "inf",
    // "nan", hexadecimal or thousands separators.
    size_t i = 0, digits = 0, point = std::string_view::npos;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && (text[i] == '.' || (decimalComma && text[i] == ','))) {
        point = i++;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t expStart = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j == expStart)
            return false;
        i = j;
    }
    if (i != text.size())
        return false;
    std::string withPoint;
    if (point != std::string_view::npos && text[point] == ',') {
        withPoint.assign(text);
        withPoint[point] = '.'; // from_chars knows only the point
        text = withPoint;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return false;
    number = negative ? -value : value;
    return true;
}

// ---------------------------------------------------------------- source

void TCsvCellSource::Open(const std::string& fileName) {
    Close();
    const std::string bytes = ReadCsvFile(fileName);
    const std::unique_ptr<TCodePageConverter> target = CreateCodePageConverter(Codepage);
    Rows.Parse(bytes, *target, fileName);
    IsOpen = true;
}

void TCsvCellSource::Close() {
    Rows.Clear();
    IsOpen = false;
}

bool TCsvCellSource::GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) {
    if (!IsOpen || Sheet != 0)
        return false;
    const std::string_view field = Rows.Field(Row, Col);
    if (field.empty())
        return false;
    double number;
    if (CsvFieldNumber(field, number, Rows.Delimiter() != ','))
        Value = TCellValue(number);
    else
        Value = TCellValue(std::string(field));
    return true;
}

int TCsvCellSource::RowLimit() const {
    return Rows.RowCount();
}

std::string TCsvCellSource::TextLayout() const {
    const char sep = Rows.Delimiter();
    const char* name = sep == ';' ? "semicolon" : sep == '\t' ? "tab" : "comma";
    return std::string(name) + "-separated " + Rows.Encoding() + " text";
}
