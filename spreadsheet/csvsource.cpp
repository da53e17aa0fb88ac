#include "spreadsheet/csvsource.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "core/filebytes.h"
#include "core/fileio.h"
#include "spreadsheet/fieldtext.h"
#include "xls/codepage.h"

namespace {

// Row numbers are ints.
constexpr uint64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

// A transactions export is far smaller; a larger file (or anything else
// picked by mistake) is refused before it is read.
constexpr uint64_t kMaxCsvFileBytes = uint64_t{64} << 20;

// Where every how-many-th row starts is kept, so a row far back is found
// without reading the file from its start.
constexpr int kCheckpointRows = 256;

// The file's text, read in one pass: UTF-16 (after its byte-order mark) is
// converted to UTF-8 as it is read, so only one copy of either is ever held.
// Failures are this source's errors.
std::string ReadCsvText(const std::string& path, bool& fromUtf16) {
    std::string text, head;
    std::optional<TUtf16ToUtf8> utf16;
    bool decided = false;
    uint64_t size = 0;
    const auto decide = [&] {
        decided = true;
        const bool little = head.compare(0, 2, "\xFF\xFE") == 0;
        if (little || head.compare(0, 2, "\xFE\xFF") == 0) {
            utf16.emplace(!little);
            text.reserve(static_cast<size_t>(size / 2));
            utf16->Append(std::string_view(head).substr(2), text);
        } else {
            text.reserve(static_cast<size_t>(size));
            text = head;
        }
        std::string().swap(head);
    };
    try {
        ReadFileInChunks(
            path, kMaxCsvFileBytes, [&](uint64_t bytes) { size = bytes; },
            [&](std::string_view chunk) {
                if (decided) {
                    if (utf16)
                        utf16->Append(chunk, text);
                    else
                        text.append(chunk);
                    return;
                }
                head.append(chunk); // until the first two bytes are known
                if (head.size() >= 2)
                    decide();
            });
    } catch (const std::runtime_error& e) {
        throw ECsvError(e.what());
    }
    if (!decided)
        decide();
    if (utf16)
        utf16->Finish(text);
    fromUtf16 = utf16.has_value();
    return text;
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

std::string Quoted(const std::string& fileName) {
    return "\"" + PathAsText(fileName) + "\"";
}

std::string Where(const std::string& fileName, int line) {
    return "Line " + std::to_string(line) + " of " + Quoted(fileName);
}

// No field of a transactions file comes near this; what lies beyond it is
// not kept, so a file of one huge field takes no more memory than the file.
constexpr size_t kMaxFieldBytes = size_t{1} << 20;

void AppendToField(std::string& field, std::string_view bytes) {
    if (field.size() < kMaxFieldBytes)
        field.append(bytes.substr(0, kMaxFieldBytes - field.size()));
}

// Reads the row that starts at `pos` and returns where the next one starts.
// Each field's bytes, its quotes taken off, are handed to `onField` in `raw`.
// `line` counts the line ends passed. Throws ECsvError for a quoted field
// that is never closed.
template <class OnField>
size_t ReadRow(std::string_view bytes, size_t pos, char sep, int& line, std::string& raw,
               const std::string& fileName, OnField&& onField) {
    const size_t size = bytes.size();
    for (;;) {
        raw.clear();
        if (pos < size && bytes[pos] == '"') {
            const int openedOn = line;
            ++pos;
            for (;;) {
                const size_t quote = bytes.find('"', pos);
                if (quote == std::string_view::npos)
                    throw ECsvError(Where(fileName, openedOn) +
                                    ": a quoted field is not closed before the end of the file");
                for (size_t i = pos; i < quote; ++i)
                    if (bytes[i] == '\n' ||
                        (bytes[i] == '\r' && (i + 1 >= size || bytes[i + 1] != '\n')))
                        ++line;
                AppendToField(raw, bytes.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < size && bytes[pos] == '"') {
                    AppendToField(raw, "\""); // a doubled quote stands for one
                    ++pos;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what follows a closing quote: taken as it is, as
        // spreadsheets do, up to the next separator or line end.
        size_t end = pos;
        while (end < size && bytes[end] != sep && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        AppendToField(raw, bytes.substr(pos, end - pos));
        pos = end;
        onField(std::string_view(raw));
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
    return pos;
}

} // namespace

// ---------------------------------------------------------------- table

void TCsvTable::Clear() {
    Text.clear();
    Text.shrink_to_fit();
    Start = 0;
    Checkpoints.clear();
    Rows = 0;
    Separator = ',';
    EncodingName = "UTF-8";
    IsBlank = true;
    CachedRow = -1;
    CachedNext = 0;
    RowText.clear();
    RowEnds.clear();
}

void TCsvTable::Parse(std::string bytes, const TCodePageConverter& target,
                      const std::string& fileName) {
    const bool littleEndian = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (littleEndian || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        std::string utf8 = Utf16BytesToUtf8(std::string_view(bytes).substr(2), !littleEndian);
        std::string().swap(bytes);
        ParseFromUtf16(std::move(utf8), target, fileName);
        return;
    }
    Clear();
    Text = std::move(bytes);
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        Start = 3; // the byte-order mark is no part of the first field
    Index(target, fileName, false);
}

void TCsvTable::ParseFromUtf16(std::string utf8, const TCodePageConverter& target,
                               const std::string& fileName) {
    Clear();
    Text = std::move(utf8); // line numbers stay those of the UTF-16 text
    Index(target, fileName, true);
}

void TCsvTable::Index(const TCodePageConverter& target, const std::string& fileName,
                      bool fromUtf16) {
    try {
        const std::string_view text(Text);
        // A NUL byte is in no text file: this is a picture, an archive or the
        // like, renamed. Where in it the byte sits would tell the user nothing.
        if (text.find('\0') != std::string_view::npos)
            throw ECsvError(Quoted(fileName) +
                            " is neither an Excel workbook nor a text file of transactions");
        if (text.size() > kMaxFileBytes)
            throw ECsvError(Quoted(fileName) + ": the file is too large");
        IsBlank = text.find_first_not_of(" \t\r\n", Start) == std::string_view::npos;
        Separator = DetectDelimiter(text.substr(Start));
        Target = &target;

        // The whole text is read once here, so that a malformed file fails
        // at once rather than part way through a load.
        bool utf8Seen = false, windows1252Seen = false;
        int line = 1;
        std::string raw;
        for (size_t pos = Start; pos < text.size(); ++Rows) {
            if (Rows % kCheckpointRows == 0)
                Checkpoints.push_back(pos);
            pos = ReadRow(text, pos, Separator, line, raw, fileName, [&](std::string_view field) {
                const TFieldEncoding encoding = FieldEncoding(field);
                utf8Seen = utf8Seen || encoding == TFieldEncoding::Utf8;
                windows1252Seen = windows1252Seen || encoding == TFieldEncoding::Windows1252;
            });
        }
        EncodingName = fromUtf16          ? "UTF-16"
                       : !windows1252Seen ? "UTF-8"
                       : utf8Seen         ? "UTF-8 and Windows-1252"
                                          : "Windows-1252";
    } catch (...) {
        Clear(); // a malformed file loads nothing
        throw;
    }
}

bool TCsvTable::LoadRow(int row) const {
    if (row < 0 || row >= Rows)
        return false;
    if (row == CachedRow)
        return true;
    // The next row follows the cached one; any other starts from the nearest
    // checkpoint before it.
    int at = row / kCheckpointRows * kCheckpointRows;
    size_t pos = Checkpoints[static_cast<size_t>(row / kCheckpointRows)];
    if (CachedRow >= at && CachedRow < row) {
        at = CachedRow + 1;
        pos = CachedNext;
    }
    int line = 0; // checked by Parse: no error can come now
    const std::string_view text(Text);
    for (; at < row; ++at)
        pos = ReadRow(text, pos, Separator, line, Raw, std::string(), [](std::string_view) {});
    RowText.clear();
    RowEnds.clear();
    CachedNext =
        ReadRow(text, pos, Separator, line, Raw, std::string(), [&](std::string_view field) {
            AppendFieldText(RowText, field, *Target, Wide);
            RowEnds.push_back(RowText.size());
        });
    CachedRow = row;
    return true;
}

int TCsvTable::FieldCount(int row) const {
    return LoadRow(row) ? static_cast<int>(RowEnds.size()) : 0;
}

std::string_view TCsvTable::Field(int row, int col) const {
    if (col < 0 || !LoadRow(row) || static_cast<size_t>(col) >= RowEnds.size())
        return {};
    const size_t start = col == 0 ? 0 : RowEnds[static_cast<size_t>(col) - 1];
    return std::string_view(RowText).substr(start, RowEnds[static_cast<size_t>(col)] - start);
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
    Target = CreateCodePageConverter(Codepage);
    bool fromUtf16 = false;
    std::string text = ReadCsvText(fileName, fromUtf16);
    if (fromUtf16)
        Rows.ParseFromUtf16(std::move(text), *Target, fileName);
    else
        Rows.Parse(std::move(text), *Target, fileName);
    // Said plainly: read as text, an empty file would only hold no transactions.
    if (Rows.Blank()) {
        Rows.Clear();
        throw ECsvError(Quoted(fileName) + " is empty");
    }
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
