// The rules of a transactions load, free of any window: the sent-names log
// into KnownNames, the counting pass, the reading pass with its
// classification, dupes, batching, and the progress and summary lines. The
// load dialog and the quillane-batches tool both run it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "spreadsheet/cellsource.h"

// Columns of the first sheet that the load reads (0-based; B, D, E and G),
// unless the first row names them (see TTransactionColumns).
constexpr int ColType = 1;
constexpr int ColRefund = 3;
constexpr int ColPayment = 4;
constexpr int ColName = 6;

// Where the load finds its four columns. A first row that holds all four
// titles "Type", "Debit" (the refund amount), "Credit" (the payment amount)
// and "Resident" (or "Name"), compared without regard to case or blanks at
// either end, names the columns; without all four the columns are B, D, E
// and G, as in a download. Either way the first row is read like every other
// row as well.
struct TTransactionColumns {
    int Type = ColType;
    int Refund = ColRefund;
    int Payment = ColPayment;
    int Name = ColName;
    bool Titled = false; // found by the first row's titles

    // Looks at the first row's cells, columns A to AF.
    static TTransactionColumns Find(ICellSource& cells);
    bool operator==(const TTransactionColumns& other) const;
};

// A batch size of 0 or less means DefaultBatchSize (core/settings.h).

// Receives the load's progress and answers whether to stop.
class ILoadProgress {
public:
    virtual ~ILoadProgress() = default;
    // One line of the progress memo, in order.
    virtual void AddLine(const std::string& line) = 0;
    // The progress bar: its maximum (minimum 0), then the row being read.
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    // Lets pending window messages run, then tells whether the user cancelled.
    virtual bool CheckLoadCancel() = 0;
};

// The names already handled: every line of the sent-names log, then every
// name the load takes. Answers by exact, case-sensitive comparison of
// trimmed names. The trimmed texts sit one after another in one buffer and an
// open-addressing table of their offsets finds them, so a log of years loads
// and answers quickly without one allocation per name.
class TKnownNames {
public:
    // Adds every line of the file, blank lines included (CR LF, LF or CR end
    // a line; a last line without an end counts). Returns the number of lines
    // read; 0 when the file does not exist. Throws std::runtime_error when it
    // exists but cannot be read.
    int LoadFromFile(const std::string& path);
    void Add(std::string_view name);
    bool IsKnownName(std::string_view name) const;
    // Entries added, duplicates included.
    int Count() const { return Entries; }
    void Clear();

private:
    struct TSlot {
        uint32_t Offset = 0;
        uint32_t Length = 0;
        uint32_t Hash = 0;
        uint32_t Used = 0;
    };
    // The slot holding `trimmed`, or the empty slot where it would go.
    size_t Find(std::string_view trimmed, uint32_t hash) const;
    void Grow(size_t atLeast);
    // Enters the text at `offset` of Texts; false when it was known already.
    bool Insert(size_t offset, size_t length);

    std::string Texts;        // the log's bytes, then the names added
    std::vector<TSlot> Slots; // a power of two in size, at most half used
    size_t Distinct = 0;
    int Entries = 0;
};

// A cell value as text: a number in general notation with up to 15
// significant digits ("100", "12.5", "1E20"), a text as it is, an empty value
// as the empty text. Not trimmed.
std::string CellValueText(const TCellValue& value);
// A decimal whole number with an optional sign, in the 32-bit range; any
// other text gives 0.
int TextToInteger(const std::string& text);

// Counts of one load.
struct TLoadCounts {
    int LogEntries = 0;
    int Transactions = 0; // rows counted by the counting pass
    int Refunds = 0;
    int NonSales = 0; // other types, payments of no whole positive amount, blank names
    int Dupes = 0;
    // Sales whose name holds a comma: batches are cut at commas, so such a
    // name would come back as two items, neither of them the avatar.
    int CommaNames = 0;
    int Taken = 0; // names added to batches, an unfinished batch included
    int Total = 0; // names in finished batches
};

// The five summary lines, in order, with one more for names holding a comma
// when there are any.
std::vector<std::string> SummaryLines(const TLoadCounts& counts, size_t batchCount, int batchSize);

enum class TLoadEnd { Completed, Cancelled };

class TTransactionsLoad {
public:
    // `batches` is the caller's list: the load clears it and appends one item
    // per finished batch, so a stopped load leaves the batches it finished.
    TTransactionsLoad(ICellSource& cells, ILoadProgress& progress,
                      std::vector<std::string>& batches)
        : Cells(cells), Progress(progress), Batches(batches) {}

    std::string SpreadsheetFile;
    std::string LogFile;
    int BatchSize = DefaultBatchSize; // 0 or less behaves as DefaultBatchSize

    // Runs the whole load. Returns Cancelled when CheckLoadCancel said so,
    // without further lines. Exceptions (an unreadable log, the reader's
    // errors) leave after the workbook has been closed; the lines and batches
    // so far stay. A text file in which no counted row has a transaction type
    // ("Object Sale", "Payment", "Object Pays") and whose first row names no
    // columns holds no transactions: that is an error too, "No transactions
    // found in FILE: ...", where a workbook would complete with nothing.
    TLoadEnd Run();

    const TLoadCounts& Counts() const { return LoadCounts; }
    const TTransactionColumns& Columns() const { return Cols; }

private:
    enum class TRowClass { Taken, Refund, NonSale };

    std::string ReadCellText(int col, int row);
    int ReadCellInteger(int col, int row) { return TextToInteger(ReadCellText(col, row)); }
    TRowClass Classify(const std::string& type, int payment, const std::string& name);
    void AddToBatch(const std::string& name);
    int EffectiveBatchSize() const { return BatchSize > 0 ? BatchSize : DefaultBatchSize; }

    ICellSource& Cells;
    ILoadProgress& Progress;
    std::vector<std::string>& Batches;

    TLoadCounts LoadCounts;
    TTransactionColumns Cols;
    TKnownNames KnownNames;
    std::string CurrentBatch;
    int BatchNames = 0;
    // The last "Object Pays" row with a positive amount.
    int RefundAmount = 0;
    std::string RefundName;
};
