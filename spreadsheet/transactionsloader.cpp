#include "spreadsheet/transactionsloader.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/filebytes.h"
#include "core/names.h"
#include "core/sentlog.h"

namespace {

// Closes the workbook on every way out of the load.
class TCloseGuard {
public:
    // Only a reference is kept, so the cell source must outlive the guard.
    explicit TCloseGuard(ICellSource& cells) : Cells(cells) {}
    ~TCloseGuard() {
        // An exception that leaves a destructor ends the program, and this one may run while a
        // failed load is already unwinding.
        try {
            Cells.Close();
        } catch (const std::exception&) {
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

namespace {

// Slots store 32 bits of the hash. Names whose hashes collide are told apart by their text in
// Find.
uint32_t HashOf(std::string_view text) {
    return static_cast<uint32_t>(std::hash<std::string_view>()(text));
}

// Cuts bytes of 32 and below from both ends; a text of blanks alone gives an empty view. The cast
// matters where char is signed: bytes from 0x80 up would compare as negative and be cut as blanks.
// LoadFromFile trims log lines by the same rule, so both sides of a lookup agree.
std::string_view TrimView(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

} // namespace

// Adds the log's lines to the names already held and returns how many lines were read, repeats
// included.
int TKnownNames::LoadFromFile(const std::string& path) {
    std::error_code ec;
    // Paths are UTF-8 (core/fileio.h).
    const std::filesystem::path p = std::filesystem::u8path(path);
    // A missing log (or a folder where the log would be) is no error.
    if (path.empty() || !std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec))
        return 0;
    // The log's bytes become the start of the text buffer, so its names are
    // found where they are, without a copy each.
    std::string data = ReadWholeFile(path, MaxSentLogBytes);
    // Slots keep offsets and lengths in 32 bits, so the joined text must stay within that range.
    // The check comes before anything is changed.
    if (Texts.size() + data.size() > UINT32_MAX)
        throw std::runtime_error("The sent-names log is too large");
    // Slots refer to names by offset, not by pointer, so earlier entries stay valid when Texts
    // moves in memory.
    const size_t base = Texts.size();
    if (base == 0)
        Texts = std::move(data);
    else
        Texts += data;
    // The table grows with the distinct names, not the lines: a log holds
    // many a name more than once, and a smaller table stays in the cache.
    int lines = 0;
    size_t start = base;
    const size_t size = Texts.size();
    // Stays valid through the loop because Insert reads Texts without changing it.
    const char* bytes = Texts.data();
    // One line per pass. A line end at the very end of the file starts no further line: "A", CR
    // LF, "B", LF counts as two.
    while (start < size) {
        size_t end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        size_t first = start, last = end;
        while (first < last && static_cast<unsigned char>(bytes[first]) <= 32)
            ++first;
        while (last > first && static_cast<unsigned char>(bytes[last - 1]) <= 32)
            --last;
        Insert(first, last - first);
        ++Entries;
        ++lines;
        // CR LF is one line end; otherwise its LF would count as an extra blank line.
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// Probes slot by slot from the hash's place and wraps at the end. The result is either the slot
// that holds the name or the free slot where it belongs, and callers tell them apart by Used. The
// mask needs a table size that is a power of two, and the loop ends only because Insert keeps at
// least half of the slots free.
size_t TKnownNames::Find(std::string_view trimmed, uint32_t hash) const {
    const size_t mask = Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& slot = Slots[i];
        if (!slot.Used || (slot.Hash == hash &&
                           std::string_view(Texts).substr(slot.Offset, slot.Length) == trimmed))
            return i;
    }
}

// Doubles from 64 until the table has two slots for each name. The 33rd distinct name needs 66
// slots, so 64 becomes 128.
void TKnownNames::Grow(size_t atLeast) {
    size_t capacity = Slots.empty() ? 64 : Slots.size();
    while (capacity < 2 * atLeast)
        capacity *= 2;
    if (capacity == Slots.size())
        return;
    std::vector<TSlot> old(capacity);
    // After the swap Slots is the new empty table and old holds the entries to move.
    old.swap(Slots);
    const size_t mask = capacity - 1;
    for (const TSlot& slot : old) {
        if (!slot.Used)
            continue;
        // Names in the table are distinct, so the first free slot is right without comparing
        // texts, and the stored hash saves computing it again.
        size_t i = slot.Hash & mask;
        while (Slots[i].Used)
            i = (i + 1) & mask;
        Slots[i] = slot;
    }
}

// Enters a name whose text already stands in Texts at this offset. False means that an equal name
// is there, and its slot is left as it was.
bool TKnownNames::Insert(size_t offset, size_t length) {
    if (2 * (Distinct + 1) > Slots.size())
        Grow(Distinct + 1);
    const std::string_view text = std::string_view(Texts).substr(offset, length);
    const uint32_t hash = HashOf(text);
    // The reference is taken after Grow, which replaces the slot array and would leave it
    // dangling.
    TSlot& slot = Slots[Find(text, hash)];
    if (slot.Used)
        return false;
    slot.Offset = static_cast<uint32_t>(offset);
    slot.Length = static_cast<uint32_t>(length);
    slot.Hash = hash;
    slot.Used = 1;
    ++Distinct;
    return true;
}

// The text is appended first because a slot can only point into Texts. Entries goes up for a
// repeated name too, while Distinct does not.
void TKnownNames::Add(std::string_view name) {
    const std::string_view trimmed = TrimView(name);
    if (Texts.size() + trimmed.size() > UINT32_MAX)
        throw std::runtime_error("Too many names");
    const size_t offset = Texts.size();
    Texts.append(trimmed);
    if (!Insert(offset, trimmed.size()))
        Texts.resize(offset); // known already: its text is kept once
    ++Entries;
}

bool TKnownNames::IsKnownName(std::string_view name) const {
    // With no slots the mask in Find would wrap around to the largest size_t and index past the
    // empty table.
    if (Slots.empty())
        return false;
    const std::string_view trimmed = TrimView(name);
    // The comparison is byte for byte, so names that differ only in case are different names.
    return Slots[Find(trimmed, HashOf(trimmed))].Used != 0;
}

void TKnownNames::Clear() {
    Texts.clear();
    Slots.clear();
    Distinct = 0;
    Entries = 0;
}

// ---------------------------------------------------------------- cell text

std::string CellValueText(const TCellValue& value) {
    if (value.IsText())
        return value.Text();
    // A value that is neither text nor number reads as empty; in the type column that ends the
    // table.
    if (!value.IsNumber())
        return std::string();
    const double number = value.Number();
    if (number == 0)
        return "0"; // also for -0
    // Whole numbers of up to 15 digits, the amounts of every row, give plain
    // digits in general notation: written directly, without printf.
    if (std::fabs(number) < 1e15 && number == std::floor(number)) {
        // The bound of 1e15 keeps the cast to long long in range, and 24 characters hold the
        // digits and a minus sign.
        char digits[24];
        const auto result =
            std::to_chars(digits, digits + sizeof(digits), static_cast<long long>(number));
        return std::string(digits, result.ptr);
    }
    char buffer[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    std::snprintf(buffer, sizeof(buffer), "%.15G", number);
    // General notation writes exponents as "E20" and "E-5": no plus sign, no
    // leading zeros.
    std::string text = buffer;
    // Rewrites the exponent that printf pads: 0.00001 comes out as "1E-05" and becomes "1E-5", and
    // "1E+20" becomes "1E20".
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

// The whole text must be a decimal integer that fits an int. Empty text, "12.5", "1,000",
// surrounding blanks and overflow all give 0, so a caller cannot tell them from a real zero.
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
    if (counts.CommaNames > 0)
        lines.push_back(counts.CommaNames == 1
                            ? "1 name holding a comma, which no avatar name does (excluded)"
                            : std::to_string(counts.CommaNames) +
                                  " names holding a comma, which no avatar name does (excluded)");
    lines.push_back(counts.Total == 1 ? "1 avatar name found."
                                      : std::to_string(counts.Total) + " avatar names found.");
    // The plural line names the batch size even when the last batch is smaller.
    lines.push_back(batchCount == 1
                        ? "1 batch of " + std::to_string(counts.Total) + " names created."
                        : std::to_string(batchCount) + " batches of " + std::to_string(batchSize) +
                              " names created.");
    return lines;
}

// ---------------------------------------------------------------- columns

namespace {

// Titles are looked for in the first 32 columns: a download has 7.
constexpr int kTitleColumns = 32;

// Compares without regard to case. The casts are needed because tolower is undefined for negative
// values other than EOF.
bool SameTitle(const std::string& cell, std::string_view title) {
    if (cell.size() != title.size())
        return false;
    for (size_t i = 0; i < cell.size(); ++i) {
        const auto a = static_cast<unsigned char>(cell[i]);
        const auto b = static_cast<unsigned char>(title[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

// Unlike the titles, types must match exactly, case included.
bool IsTransactionType(const std::string& type) {
    return type == "Object Sale" || type == "Payment" || type == "Object Pays";
}

} // namespace

// Needs an open source, since the titles are read from its first row.
TTransactionColumns TTransactionColumns::Find(ICellSource& cells) {
    int type = -1, refund = -1, payment = -1, name = -1;
    if (cells.RowLimit() > 0) {
        for (int col = 0; col < kTitleColumns; ++col) {
            // A fresh value for each column, so a missing cell cannot repeat the title before it.
            TCellValue value;
            cells.GetCellValue(0, col, 0, value);
            const std::string title = Trim(CellValueText(value));
            // The first column with a title wins.
            int* found = SameTitle(title, "Type")       ? &type
                         : SameTitle(title, "Debit")    ? &refund
                         : SameTitle(title, "Credit")   ? &payment
                         : SameTitle(title, "Resident") ? &name
                         : SameTitle(title, "Name")     ? &name
                                                        : nullptr;
            // "Resident" and "Name" share one variable, so if both titles are present the column
            // further left gives the names.
            if (found && *found < 0)
                *found = col;
        }
    }
    TTransactionColumns columns;
    // All four titles or none: a partial set leaves the defaults, so found columns are never mixed
    // with default ones.
    if (type >= 0 && refund >= 0 && payment >= 0 && name >= 0) {
        columns.Type = type;
        columns.Refund = refund;
        columns.Payment = payment;
        columns.Name = name;
        columns.Titled = true;
    }
    return columns;
}

bool TTransactionColumns::operator==(const TTransactionColumns& other) const {
    return Type == other.Type && Refund == other.Refund && Payment == other.Payment &&
           Name == other.Name && Titled == other.Titled;
}

// ---------------------------------------------------------------- the load

std::string TTransactionsLoad::ReadCellText(int col, int row) {
    // Rows past the limit read as empty. Run's two loops have no bound of their own and rely on
    // this to end.
    if (row >= Cells.RowLimit())
        return std::string();
    TCellValue value;
    Cells.GetCellValue(0, col, row, value);
    return Trim(CellValueText(value));
}

TTransactionsLoad::TRowClass TTransactionsLoad::Classify(const std::string& type, int payment,
                                                         const std::string& name) {
    // A sale or payment with a blank name cell names nobody to invite: it is
    // no name found, and would leave an empty item in its batch.
    if (name.empty() && (type == "Object Sale" || type == "Payment"))
        return TRowClass::NonSale;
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

// With a batch size of 2, the names A, B and C give the finished batch "A,B" and leave "C" in
// CurrentBatch for Run to add at the end. Total grows only as batches fill up, while Taken grows
// with each name.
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
    Cols = TTransactionColumns::Find(Cells);

    Progress.AddLine("Counting transactions...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;
    int count = 0;
    bool typeSeen = false;
    for (;;) {
        const std::string type = ReadCellText(Cols.Type, count);
        const bool filled = !type.empty();
        if (filled) {
            ++count;
            typeSeen = typeSeen || IsTransactionType(type);
        }
        if (count % 10 == 0 && Progress.CheckLoadCancel())
            return TLoadEnd::Cancelled;
        if (!filled)
            break;
    }
    LoadCounts.Transactions = count;
    if (!typeSeen && !Cols.Titled) {
        // Any file opens as text: one of another shape would otherwise
        // "complete" with no names and replace the batches loaded before.
        const std::string layout = Cells.TextLayout();
        if (!layout.empty())
            throw std::runtime_error(
                "No transactions found in " + SpreadsheetFile + ": read as " + layout +
                ", no row has \"Object Sale\", \"Payment\" or \"Object Pays\" in column B, "
                "and the first row does not name the columns \"Type\", \"Debit\", "
                "\"Credit\" and \"Resident\" (or \"Name\").");
    }

    Progress.SetMaximum(count);
    Progress.AddLine(std::to_string(count) + " transactions found.");
    Progress.AddLine("Reading spreadsheet...");
    if (Progress.CheckLoadCancel())
        return TLoadEnd::Cancelled;

    for (int row = 0;; ++row) {
        const std::string type = ReadCellText(Cols.Type, row);
        const int refund = ReadCellInteger(Cols.Refund, row);
        const int payment = ReadCellInteger(Cols.Payment, row);
        const std::string name = ReadCellText(Cols.Name, row);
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
                if (name.find(',') != std::string::npos) {
                    ++LoadCounts.CommaNames;
                } else if (KnownNames.IsKnownName(name)) {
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
