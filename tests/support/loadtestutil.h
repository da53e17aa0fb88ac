// An in-memory sheet and a recording progress sink for the loader's tests.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/transactionsloader.h"

// A transactions row: type (B), refund (D), payment (E), name (G). An empty
// value leaves the cell out.
struct TRow {
    TCellValue Type, Refund, Payment, Name;
};

class TTableSource : public ICellSource {
public:
    std::map<std::pair<int, int>, TCellValue> Cells; // (row, col)
    std::string OpenError;                           // Open throws it when set
    int FailAtRow = -1;                              // a lookup of this row throws
    bool IsOpen = false;
    int Opens = 0, Closes = 0;
    std::string OpenedFile;
    std::vector<std::string>* Events = nullptr; // "open", "close" when set

    TTableSource() = default;
    explicit TTableSource(const std::vector<TRow>& rows) { SetRows(rows); }

    void SetRows(const std::vector<TRow>& rows) {
        Cells.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            const TRow& row = rows[i];
            for (const auto& [col, value] :
                 {std::pair{ColType, row.Type}, std::pair{ColRefund, row.Refund},
                  std::pair{ColPayment, row.Payment}, std::pair{ColName, row.Name}})
                if (!value.IsEmpty())
                    Cells[{r, col}] = value;
        }
    }

    void Open(const std::string& fileName) override {
        ++Opens;
        OpenedFile = fileName;
        if (Events)
            Events->push_back("open");
        if (!OpenError.empty())
            throw std::runtime_error(OpenError);
        IsOpen = true;
    }
    void Close() override {
        ++Closes;
        IsOpen = false;
        if (Events)
            Events->push_back("close");
    }
    bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) override {
        if (!IsOpen || Sheet != 0)
            throw std::logic_error("lookup on a closed source or another sheet");
        if (Row == FailAtRow)
            throw std::runtime_error("ROW record is missing");
        const auto it = Cells.find({Row, Col});
        if (it == Cells.end())
            return false;
        Value = it->second;
        return true;
    }
};

class TRecordingProgress : public ILoadProgress {
public:
    std::vector<std::string> Lines;
    // Everything in order: "line:<text>", "max:<n>", "pos:<n>", "check".
    std::vector<std::string> Events;
    int Checks = 0;
    // Called with the 1-based number of each check; true cancels.
    std::function<bool(int)> CancelAt;

    void AddLine(const std::string& line) override {
        Lines.push_back(line);
        Events.push_back("line:" + line);
    }
    void SetMaximum(int maximum) override { Events.push_back("max:" + std::to_string(maximum)); }
    void SetPosition(int position) override { Events.push_back("pos:" + std::to_string(position)); }
    bool CheckLoadCancel() override {
        Events.push_back("check");
        ++Checks;
        return CancelAt && CancelAt(Checks);
    }
};

// n sale rows, named "Buyer <first>" and up.
inline std::vector<TRow> Sales(int n, int first = 1) {
    std::vector<TRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"Object Sale", {}, 150.0, "Buyer " + std::to_string(first + i)});
    return rows;
}
