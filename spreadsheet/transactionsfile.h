// Which kind of transactions file the user picked: its first bytes decide,
// not its extension, so a download renamed either way still loads. The load
// dialog and quillane-batches both open files through here.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/cellsource.h"
#include "spreadsheet/csvsource.h"

enum class TTransactionsFormat { Workbook, Csv };

// A compound-file signature or a BIFF BOF at the start means a workbook;
// anything else is read as CSV text. A file that cannot be opened or read (a
// pipe or a device, a missing file, a failure such as too many open files)
// throws EFileError (core/filebytes.h) at once: no guess is made from it.
TTransactionsFormat DetectTransactionsFormat(const std::string& fileName);

// The workbook reader or a CSV file behind one cell source, chosen at Open by
// DetectTransactionsFormat. The reader is borrowed; its Codepage applies to
// CSV text too, so the same name reads the same from either kind of file.
class TTransactionsCellSource : public ICellSource {
public:
    explicit TTransactionsCellSource(TXLSRead& reader) : Workbook(reader), Reader(reader) {}

    void Open(const std::string& fileName) override;
    void Close() override;
    bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) override;
    int RowLimit() const override;
    std::string TextLayout() const override;

    // The kind of the file opened last.
    TTransactionsFormat Format() const { return Kind; }

private:
    TXLSCellSource Workbook;
    TXLSRead& Reader;
    TCsvCellSource Csv;
    TTransactionsFormat Kind = TTransactionsFormat::Workbook;
};
