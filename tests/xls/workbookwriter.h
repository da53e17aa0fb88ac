// Writes BIFF8 workbooks for tests and benchmarks: a compound file holding a
// "Workbook" stream with a shared-string table (split over CONTINUE records
// as Excel splits it) and sheets with or without INDEX/DBCELL blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TWorkbookWriter {
public:
    struct TCell {
        uint16_t Row;
        uint16_t Col;
        enum TKind { kNumber, kRk, kText } Kind;
        double Value;     // Number
        uint32_t RkValue; // Rk
        std::string Text; // Text: Latin-1 bytes, stored through the SST
    };
    struct TSheet {
        std::string Name;
        bool Indexed = true;
        std::vector<TCell> Cells; // in row order
    };

    std::vector<TSheet> Sheets;

    // The "Workbook" stream.
    std::vector<uint8_t> Stream() const;
    // The stream in a version 3 compound file (padded to 4096 bytes so that
    // it never lands in the mini stream).
    std::vector<uint8_t> CompoundFile() const;
    void Save(const std::string& path) const;
};

// A compound file (version 3, 512-byte sectors) holding `streams`, each of at
// least 4096 bytes.
std::vector<uint8_t>
MakeCompoundFile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams);

// A transactions-like workbook: columns A to G (date, type, description,
// refund, payment, region, name), `rows` rows, unique names and descriptions.
TWorkbookWriter MakeTransactionsWorkbook(int rows, bool indexed);
