// Transactions as a CSV file, as spreadsheet programs write it: fields
// separated by commas, semicolons or tabs (whichever the file's first lines
// use), double quotes around a field that holds separators, quotes or line
// breaks, a doubled quote for a quote inside one; lines end in CR LF, LF or
// CR. The text is UTF-16 with a byte-order mark (little or big endian), UTF-8
// (with or without a byte-order mark), or Windows-1252 when the bytes are not
// valid UTF-8, and is handed out as 8-bit text of the same code page as the
// workbook reader's.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/cellsource.h"

class TCodePageConverter;

// A file that is not a CSV text file (a NUL byte, an unclosed quote). The
// message names the line and is meant for the user.
class ECsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of a CSV text, row by row, in one buffer.
class TCsvTable {
public:
    // Splits `bytes` (the whole file) into rows and fields, converting each
    // field's text to `target`. Throws ECsvError naming `fileName` and the
    // line: nothing is kept then.
    void Parse(std::string_view bytes, const TCodePageConverter& target,
               const std::string& fileName);

    // How the last Parse read the file: the field separator (',', ';' or
    // '\t') and the encoding ("UTF-16", "UTF-8" or "Windows-1252").
    char Delimiter() const { return Separator; }
    const char* Encoding() const { return EncodingName; }

    int RowCount() const { return static_cast<int>(RowStarts.size()); }
    int FieldCount(int row) const;
    // The text of one field; empty past the row's last field or the last row.
    std::string_view Field(int row, int col) const;
    void Clear();

private:
    void ParseRows(std::string_view bytes, const TCodePageConverter& target,
                   const std::string& fileName);

    std::string Text;                // all field texts, one after another
    std::vector<uint32_t> FieldEnds; // end of each field in Text
    std::vector<uint32_t> RowStarts; // index of each row's first field
    char Separator = ',';
    const char* EncodingName = "UTF-8";
};

// A field that a spreadsheet would read as a number: blanks, an optional
// sign, decimal digits with an optional point and an optional exponent. With
// `decimalComma` a comma may stand for the point, as in files that separate
// their fields with semicolons or tabs ("100,00").
bool CsvFieldNumber(std::string_view field, double& number, bool decimalComma = false);

class TCsvCellSource : public ICellSource {
public:
    // The code page of the text handed out; 0 is the system's, as for the
    // workbook reader.
    int Codepage = 0;

    void Open(const std::string& fileName) override;
    void Close() override;
    // One sheet: Sheet 0. A field that reads as a number gives a number, any
    // other non-empty field its text; an empty field is no cell.
    bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) override;
    int RowLimit() const override;
    // "semicolon-separated UTF-16 text" and the like.
    std::string TextLayout() const override;

    const TCsvTable& Table() const { return Rows; }

private:
    TCsvTable Rows;
    bool IsOpen = false;
};
