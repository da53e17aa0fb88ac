// Where the transactions loader gets its cells: the workbook reader in the
// program and the command-line tool, a table in memory in the rule tests.
#pragma once

#include <string>

#include "xls/xlsread.h"

class ICellSource {
public:
    virtual ~ICellSource() = default;
    // Opens the workbook; throws with a message for the user when it cannot.
    virtual void Open(const std::string& fileName) = 0;
    // Releases the workbook; harmless when nothing is open.
    virtual void Close() = 0;
    // Sets Value when the cell exists, leaves it untouched otherwise. Sheet,
    // Col and Row are 0-based.
    virtual bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) = 0;
    // Rows from this number on are never asked for. A BIFF sheet ends at row
    // 65535; a CSV file has as many rows as it has lines.
    virtual int RowLimit() const { return 65536; }
    // For a text file, how it was read ("comma-separated UTF-8 text"); empty
    // for a workbook. Any file opens as text, so the loader itself makes sure
    // that a text file holds transactions before it completes.
    virtual std::string TextLayout() const { return std::string(); }
};

// The workbook reader behind the cell-source interface. The reader is
// borrowed: the load dialog owns its own, as a component.
class TXLSCellSource : public ICellSource {
public:
    explicit TXLSCellSource(TXLSRead& reader) : Reader(reader) {}

    void Open(const std::string& fileName) override {
        Reader.FileName = fileName;
        Reader.Open();
    }
    void Close() override { Reader.Close(); }
    bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) override {
        return Reader.GetCellValue(Sheet, Col, Row, Value);
    }

private:
    TXLSRead& Reader;
};
