// The load over real workbooks, read by TXLSRead: the committed fixtures
// written by make-fixtures.py.
#include <gtest/gtest.h>

#include "spreadsheet/transactionsfile.h"
#include "support/fixturefiles.h"
#include "support/loadtestutil.h"
#include "support/tempdir.h"

namespace {

// Runs complete loads from files on disk through reader and cell source, and compares the counts,
// progress lines and batches with values set down beforehand. A helper builds the whole chain
// afresh for each load, so no reader or batch list is shared between cases. Small workbooks are
// checked against a table, the realistic one against a text fixture, and the CSV files cell by
// cell against the workbook. Unreadable input has to surface as an exception, not as a load
// result.
std::string JoinNames(std::initializer_list<const char*> first, const char* last) {
    std::string batch;
    for (const char* f : first)
        batch += (batch.empty() ? "" : ",") + std::string(f) + " " + last;
    return batch;
}

// A macro because a braced list can initialize the initializer_list parameter directly. Braces do
// not protect commas in macro arguments, so use it in plain function calls, not inside EXPECT_EQ.
// Its 20 names fill exactly one batch.
#define FIRST20                                                                                    \
    {                                                                                              \
        "Ava", "Ben", "Cid", "Dara", "Eli", "Fenna", "Gus", "Hale", "Ines", "Jory", "Kit", "Lio",  \
            "Mira", "Nell", "Otto", "Pim", "Quin", "Rhea", "Sol", "Tova"                           \
    }

struct TLoadResult {
    TLoadEnd End;
    TLoadCounts Counts;
    std::vector<std::string> Lines, Batches;
};

// An exception from Run passes straight through, skipping the check that the reader was closed;
// ReaderErrorsLeaveTheLoad depends on that.
TLoadResult LoadFixture(const std::string& file, const std::string& logFile, int batchSize) {
    TXLSRead reader;
    TXLSCellSource cells(reader);
    TRecordingProgress progress;
    TLoadResult result;
    // The load is given result.Batches itself to fill, so result has to be declared before it;
    // counts and lines are copied out after the run.
    TTransactionsLoad load(cells, progress, result.Batches);
    load.SpreadsheetFile = file;
    load.LogFile = logFile;
    load.BatchSize = batchSize;
    result.End = load.Run();
    result.Counts = load.Counts();
    result.Lines = progress.Lines;
    EXPECT_FALSE(reader.IsOpen()) << "closed at the end";
    return result;
}

TEST(LoaderFixturesTest, SmallCases) {
    const struct {
        const char* file;
        const char* log;
        int transactions, refunds, nonSales, dupes, total;
        std::vector<std::string> batches;
        const char* namesLine;
        const char* batchLine;
    } cases[] = {
        {"empty.xls",
         "",
         0,
         0,
         0,
         0,
         0,
         {},
         "0 avatar names found.",
         "0 batches of 20 names created."},
        {"one-name.xls",
         "",
         2,
         0,
         1,
         0,
         1,
         {"Ava Sample"},
         "1 avatar name found.",
         "1 batch of 1 names created."},
        {"twenty.xls",
         "",
         21,
         0,
         1,
         0,
         20,
         {JoinNames(FIRST20, "Sample")},
         "20 avatar names found.",
         "1 batch of 20 names created."},
        {"forty-five.xls",
         "",
         46,
         0,
         1,
         0,
         45,
         {JoinNames(FIRST20, "Sample"), JoinNames(FIRST20, "Example"),
          JoinNames({"Ava", "Ben", "Cid", "Dara", "Eli"}, "Quenby")},
         "45 avatar names found.",
         "3 batches of 20 names created."},
        {"refund-order.xls",
         "",
         5,
         1,
         3,
         0,
         1,
         {"Ben Example"},
         "1 avatar name found.",
         "1 batch of 1 names created."},
        {"second-payment.xls",
         "",
         6,
         1,
         3,
         0,
         2,
         {"Ava Sample,Cid Third"},
         "2 avatar names found.",
         "1 batch of 2 names created."},
        {"empty-names.xls",
         "",
         5,
         0,
         3,
         0,
         2,
         {"Ava Sample,Ben Example"},
         "2 avatar names found.",
         "1 batch of 2 names created."},
        {"fractional-amounts.xls",
         "",
         9,
         0,
         6,
         0,
         3,
         {"Cid Third,Fenna Quenby,Gus Holloway"},
         "3 avatar names found.",
         "1 batch of 3 names created."},
        {"log-variants.xls",
         "Ava Sample\r\nBen Example\r\n",
         5,
         0,
         1,
         2,
         2,
         {"ava sample,Ava  Sample"},
         "2 avatar names found.",
         "1 batch of 2 names created."},
        {"ended-table.xls",
         "",
         3,
         0,
         1,
         0,
         2,
         {"Ava Sample,Ben Example"},
         "2 avatar names found.",
         "1 batch of 2 names created."},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string log = dir.File(std::string(c.file) + ".log");
        if (*c.log)
            WriteFile(log, c.log);
        const TLoadResult r = LoadFixture(Fixture(c.file), log, 20);
        ASSERT_EQ(r.End, TLoadEnd::Completed);
        EXPECT_EQ(r.Counts.Transactions, c.transactions);
        EXPECT_EQ(r.Counts.Refunds, c.refunds);
        EXPECT_EQ(r.Counts.NonSales, c.nonSales);
        EXPECT_EQ(r.Counts.Dupes, c.dupes);
        EXPECT_EQ(r.Counts.Total, c.total);
        EXPECT_EQ(r.Counts.Refunds + r.Counts.NonSales + r.Counts.Dupes + r.Counts.Taken,
                  r.Counts.Transactions);
        EXPECT_EQ(r.Batches, c.batches);
        ASSERT_EQ(r.Lines.size(), 12u);
        EXPECT_EQ(r.Lines[4], std::to_string(c.transactions) + " transactions found.");
        EXPECT_EQ(r.Lines[9], c.namesLine);
        EXPECT_EQ(r.Lines[10], c.batchLine);
    }
}

TEST(LoaderFixturesTest, RealisticWorkbookMatchesTheScriptsOwnReading) {
    // transactions.expected.txt holds the progress lines, then the batches.
    const std::vector<std::string> expected = ReadLines(Fixture("transactions.expected.txt"));
    // Demands at least one batch after the 12 progress lines, so a cut-off fixture is reported as
    // such.
    ASSERT_GT(expected.size(), 12u);
    const TLoadResult r =
        LoadFixture(Fixture("transactions.xls"), Fixture("transactions-log.txt"), 20);
    ASSERT_EQ(r.End, TLoadEnd::Completed);
    std::vector<std::string> got = r.Lines;
    // Appending the batches gives the same layout as the fixture, so one comparison covers text,
    // order and number of lines.
    got.insert(got.end(), r.Batches.begin(), r.Batches.end());
    EXPECT_EQ(got, expected);
    // The fixture exercises every rule at least once.
    EXPECT_GT(r.Counts.Refunds, 0);
    EXPECT_GT(r.Counts.NonSales, 0);
    EXPECT_GT(r.Counts.Dupes, 0);
    EXPECT_GT(r.Batches.size(), 2u);
    EXPECT_NE(r.Counts.Total % 20, 0) << "a short last batch";
}

TEST(LoaderFixturesTest, ReaderErrorsLeaveTheLoad) {
    TTempDir dir;
    WriteFile(dir.File("text.xls"), "Date,Type,Description\r\n");
    // Three ways to fail: a path with no file, plain text under a workbook's extension, and an
    // empty path.
    const struct {
        std::string file;
    } cases[] = {{dir.File("missing.xls")}, {dir.File("text.xls")}, {""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_THROW(LoadFixture(c.file, "", 20), std::runtime_error);
    }
}

TEST(LoaderFixturesTest, CsvFilesHoldTheWorkbooksCells) {
    // Every cell but the dates, as the loader sees it, the same from the
    // workbook and from both CSV files: names beyond ASCII included.
    TXLSRead reader;
    TTransactionsCellSource workbook(reader);
    workbook.Open(Fixture("transactions.xls"));
    for (const char* file : {"transactions.csv", "transactions-1252.csv"}) {
        SCOPED_TRACE(file);
        TXLSRead unused;
        // The constructor wants a workbook reader whatever the format; the assertion on Format()
        // confirms that the file was taken as CSV.
        TTransactionsCellSource csv(unused);
        csv.Open(Fixture(file));
        ASSERT_EQ(csv.Format(), TTransactionsFormat::Csv);
        int differences = 0;
        // Goes one row beyond the data, rows 0 to 427, so both sources must also agree on what
        // follows the last transaction.
        for (int row = 0; row < csv.RowLimit() + 1; ++row) {
            // Starts at 1 because column 0 holds the dates, which are left out of the comparison.
            for (int col = 1; col <= 7; ++col) {
                // Fresh values for each cell, so nothing carries over from the one before.
                TCellValue fromWorkbook, fromCsv;
                workbook.GetCellValue(0, col, row, fromWorkbook);
                csv.GetCellValue(0, col, row, fromCsv);
                // The counter rises only on a mismatch and only the first four are printed: ten
                // mismatches give four messages and a final count of 10.
                if (fromWorkbook != fromCsv && ++differences < 5)
                    ADD_FAILURE() << "row " << row << " col " << col << ": "
                                  << CellValueText(fromWorkbook) << " / " << CellValueText(fromCsv);
            }
        }
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(csv.RowLimit(), 427) << "a header and 426 transactions";
    }
}

} // namespace
