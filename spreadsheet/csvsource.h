// Transactions as a CSV file, as spreadsheet programs write it: fields
// separated by commas, semicolons or tabs (whichever the file's first lines
// use), double quotes around a field that holds separators, quotes or line
// breaks, a doubled quote for a quote inside one; lines end in CR LF, LF or
// CR. The text is UTF-16 with a byte-order mark (little or big endian), or
// UTF-8 (with or without a byte-order mark) in which a field that is not
// valid UTF-8 is read as Windows-1252; it is handed out as 8-bit text of the
// same code page as the workbook reader's.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/cellsource.h"
#include "xls/codepage.h"

// A file that is not a CSV text file of transactions (an empty file, a NUL
// byte, an unclosed quote). The message names the file, and the line where
// one is to blame; it is meant for the user.
class ECsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of a CSV text, row by row. The table keeps the text once and
// splits a row into fields only when one of its fields is asked for, so a
// file takes little more memory than its size, whatever its shape.
class TCsvTable {
public:
    // Checks the whole text (`bytes`, the whole file) and counts its rows;
    // fields are converted to `target` as their rows are read, so `target`
    // must outlive the table's use. Throws ECsvError naming `fileName` (and
    // the line, where one is to blame): nothing is kept then.
    void Parse(std::string bytes, const TCodePageConverter& target, const std::string& fileName);
    // The same for text converted from UTF-16 already, as it was read.
    void ParseFromUtf16(std::string utf8, const TCodePageConverter& target,
                        const std::string& fileName);

    // How the last Parse read the file: the field separator (',', ';' or
    // '\t') and the encoding ("UTF-16", "UTF-8", "Windows-1252", or "UTF-8
    // and Windows-1252" when fields of both kinds were found: each field not
    // valid UTF-8 is read as Windows-1252 on its own).
    char Delimiter() const { return Separator; }
    const char* Encoding() const { return EncodingName; }
    // True when the text holds nothing but blanks and line ends.
    bool Blank() const { return IsBlank; }

    int RowCount() const { return Rows; }
    int FieldCount(int row) const;
    // The text of one field, of at most its first MiB in the file; empty
    // past the row's last field or the last row. Valid until a field of
    // another row is asked for.
    std::string_view Field(int row, int col) const;
    void Clear();

private:
    void Index(const TCodePageConverter& target, const std::string& fileName, bool fromUtf16);
    // Splits `row` into RowText and RowEnds, unless it is there already.
    bool LoadRow(int row) const;

    std::string Text;                // the file's text, UTF-8 when it was UTF-16
    size_t Start = 0;                // where the first row starts (after a byte-order mark)
    std::vector<size_t> Checkpoints; // where every kCheckpointRows-th row starts
    int Rows = 0;
    const TCodePageConverter* Target = nullptr;
    char Separator = ',';
    const char* EncodingName = "UTF-8";
    bool IsBlank = true;

    // The row read last, its fields converted.
    mutable int CachedRow = -1;
    mutable size_t CachedNext = 0; // where the row after it starts
    mutable std::string RowText;
    mutable std::vector<size_t> RowEnds;
    mutable std::string Raw;
    mutable std::u16string Wide;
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
    std::unique_ptr<TCodePageConverter> Target; // the table converts with it
    TCsvTable Rows;
    bool IsOpen = false;
};
