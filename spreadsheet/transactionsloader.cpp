#include "spreadsheet/transactionsloader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "names/names.h"

namespace {

// A BIFF sheet has rows 0 to 65535; a row number past them is never asked
// for, whatever a reader would make of it.
constexpr int RowLimit = 65536;

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string ReadWholeFile(const std::string& path) {
    errno = 0;
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::string data;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
        data.append(buffer, got);
    if (std::ferror(file.get()))
        throw std::runtime_error("Cannot read file \"" + path + "\". " + std::strerror(errno));
    return data;
}

// Closes the workbook on every way out of the load.
class TCloseGuard {
public:
    explicit TCloseGuard(ICellSource& cells) : Cells(cells) {}
    ~TCloseGuard() {
        try {
            Cells.Close();
        } catch (...) {
            // Closing only releases; nothing to report on the way out.
        }
    }
    TCloseGuard(const TCloseGuard&) = delete;
    TCloseGuard& operator=(const TCloseGuard&) = delete;

private:
    ICellSource& Cells;
};

} // namespace

// ---------------------------------------------------------------- known names

int TKnownNames::LoadFromFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(path);
    // A missing log (or a folder where the log would be) is no error.
    if (path.empty() || !std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec))
        return 0;
    const std::string data = ReadWholeFile(path);
    int lines = 0;
    size_t start = 0;
    const size_t size = data.size();
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        Add(data.substr(start, end - start));
        ++lines;
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void TKnownNames::Add(const std::string& name) {
    Trimmed.insert(Trim(name));
    ++Entries;
}

bool TKnownNames::IsKnownName(const std::string& name) const {
    return Trimmed.count(Trim(name)) != 0;
}

void TKnownNames::Clear() {
    Trimmed.clear();
    Entries = 0;
}

// ---------------------------------------------------------------- cell text

std::string CellValueText(const TCellValue& value) {
    if (value.IsText())
        return value.Text();
    if (!value.IsNumber())
        return std::string();
    const double number = value.Number();
    if (number == 0)
        return "0"; // also for -0
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.15G", number);
    // General notation writes exponents as "E20" and "E-5": no plus sign, no
    // leading zeros.
    std::string text = buffer;
    const size_t e = text.find('E');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                sign = "-";
            exponent.erase(0, 1);
        }
        const size_t firstDigit = exponent.find_first_not_of('0');
        exponent = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);
        text = mantissa + "E" + sign + exponent;
    }
    return text;
}

int TextToInteger(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    // from_chars takes a minus but no plus; "+-1" must not pass.
    if (first != text.data() && first != last && *first == '-')
        return 0;
    int value = 0;
    const auto result = std::from_chars(first, last, value, 10);
    if (result.ec != std::errc() || result.ptr != last)
        return 0;
    return value;
}

// ---------------------------------------------------------------- summary

std::vector<std::string> SummaryLines(const TLoadCounts& counts, size_t batchCount, int batchSize) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(counts.Refunds) + " refunded items (excluded)");
    lines.push_back(std::to_string(counts.NonSales) + " non-sales (excluded)");
    lines.push_back(std::to_string(counts.Dupes) + " dupes/already sent (excluded)");
    lines.push_back(counts.Total == 1 ? "1 avatar name found."
                                      : std::to_string(counts.Total) + " avatar names found.");
    // The plural line names the batch size even when the last batch is smaller.
    lines.push_back(batchCount == 1
                        ? "1 batch of " + std::to_string(counts.Total) + " names created."
                        : std::to_string(batchCount) + " batches of " + std::to_string(batchSize) +
                              " names created.");
    return lines;
}

// ---------------------------------------------------------------- the load

std::string TTransactionsLoad::ReadCellText(int col, int row) {
    if (row >= RowLimit)
        return std::string();
    TCellValue value;
    Cells.GetCellValue(0, col, row, value);
    return Trim(CellValueText(value));
}

TTransactionsLoad::TRowClass TTransactionsLoad::Classify(const std::string& type, int payment,
                                                         const std::string& name) {
    if (type == "Object Sale")
        return TRowClass::Taken;
    if (type != "Payment")
        return TRowClass::NonSale;
    if (payment < 1)
        return TRowClass::NonSale;
    if (payment == RefundAmount && name == RefundName) {
        // One "Object Pays" row refunds one named payment; the amount stays.
        RefundName.clear();
        return TRowClass::Refund;
    }
    return TRowClass::Taken;
}

void TTransactionsLoad::AddToBatch(const std::string& name) {
    CurrentBatch = CurrentBatch.empty() ? name : CurrentBatch + "," + name;
    ++LoadCounts.Taken;
    if (++BatchNames >= EffectiveBatchSize()) {
        Batches.push_back(CurrentBatch);
        CurrentBatch.clear();
        LoadCounts.Total += BatchNames;
        BatchNames = 0;
    }
}

TLoadEnd TTransactionsLoad::Run() {
    LoadCounts = TLoadCounts();
    Batches.clear();
    KnownNames.Clear();
    CurrentBatch.clear();
    BatchNames = 0;
    RefundAmount = 0;
    RefundName.clear();

    Progress.AddLine("Loading previously sent invites...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;
    LoadCounts.LogEntries = KnownNames.LoadFromFile(LogFile);
    Progress.AddLine(std::to_string(LoadCounts.LogEntries) + " previously sent invites found.");

    Progress.AddLine("Loading spreadsheet...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;
    TCloseGuard closeGuard(Cells);
    Cells.Open(SpreadsheetFile);

    Progress.AddLine("Counting transactions...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;
    int count = 0;
    for (;;) {
        const bool filled = !ReadCellText(ColType, count).empty();
        if (filled)
            ++count;
        if (count % 10 == 0 && Progress.CheckLoadCancel())
            return TLoadEnd::Cancelled;
        if (!filled)
            break;
    }
    LoadCounts.Transactions = count;

    Progress.SetMaximum(count);
    Progress.AddLine(std::to_string(count) + " transactions found.");
    Progress.AddLine("Reading spreadsheet...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;

    for (int row = 0;; ++row) {
        const std::string type = ReadCellText(ColType, row);
        const int refund = ReadCellInteger(ColRefund, row);
        const int payment = ReadCellInteger(ColPayment, row);
        const std::string name = ReadCellText(ColName, row);
        const bool endOfTable = type.empty();
        if (!endOfTable) {
            const TRowClass rowClass = Classify(type, payment, name);
            if (rowClass == TRowClass::Refund)
                ++LoadCounts.Refunds;
            else if (rowClass == TRowClass::NonSale)
                ++LoadCounts.NonSales;
            // After the classification: the "Object Pays" row itself is a non-sale.
            if (type == "Object Pays" && refund > 0) {
                RefundAmount = refund;
                RefundName = name;
            }
            if (rowClass == TRowClass::Taken) {
                if (KnownNames.IsKnownName(name)) {
                    ++LoadCounts.Dupes;
                } else {
                    AddToBatch(name);
                    KnownNames.Add(name);
                }
            }
        }
        Progress.SetPosition(row);
        if (Progress.CheckLoadCancel())
            return TLoadEnd::Cancelled;
        if (endOfTable)
            break;
    }

    if (!CurrentBatch.empty())
        Batches.push_back(CurrentBatch);
    LoadCounts.Total += BatchNames;

    for (const std::string& line : SummaryLines(LoadCounts, Batches.size(), EffectiveBatchSize()))
        Progress.AddLine(line);
    Progress.AddLine("Completed.");
    return TLoadEnd::Completed;
}
