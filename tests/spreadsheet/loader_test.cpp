// The load's rules over an in-memory sheet: classification, refunds, dupes,
// batching, the progress lines and where the load may be cancelled.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/loadtestutil.h"
#include "support/tempdir.h"

namespace {

// Joins "Buyer first" to "Buyer last" with commas, as a finished batch is expected to look:
// Buyers(21, 21) gives "Buyer 21" with no comma, Buyers(1, 3) gives "Buyer 1,Buyer 2,Buyer 3". The
// numbering must stay in step with the names Sales() puts in its rows, since the tests compare the
// two.
std::string Buyers(int first, int last) {
    std::string batch;
    // Both ends are included; a first above last would give an empty string.
    for (int i = first; i <= last; ++i)
        batch += (batch.empty() ? "" : ",") + std::string("Buyer ") + std::to_string(i);
    return batch;
}

// Takes its first list by value, so it can append and return without touching the caller's rows.
// This lets a table entry put special rows before or after a run of plain sales within one
// expression.
std::vector<TRow> Concat(std::vector<TRow> a, const std::vector<TRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An empty cell. A row's cells are matched by position (type, refund amount, payment amount,
// name), so an absent amount has to be held open with this value instead of being left out.
const TCellValue None;

// One sheet with the outcome expected of it. The entries are filled by position, so a new or moved
// field shifts the meaning of each entry in the table below.
struct TRuleCase {
    const char* What;
    std::vector<TRow> Rows;
    std::string Log; // written as the log file unless empty
    int BatchSize;
    // The five numbers of an entry come in this order. Each row falls in one class, so Refunds +
    // NonSales + Dupes + Total must give Transactions; the realistic mix has 1 + 3 + 4 + 29 = 37.
    int Transactions, Refunds, NonSales, Dupes, Total;
    // Finished batches in order, each a comma-joined string. A batch that consists of one empty
    // name is expected to be missing here although its name is in Total.
    std::vector<std::string> Batches;
};

// GoogleTest builds a new fixture for each test, so tests do not see one another's files. Cases
// looped over inside one test do share the folder and have to clear up between themselves.
class LoaderRulesTest : public ::testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(LoaderRulesTest, ClassifiesCountsAndBatches) {
    const TRuleCase cases[] = {
        {"empty sheet", {}, "", 20, 0, 0, 0, 0, 0, {}},
        {"a title row is counted and is a non-sale",
         {{"Type", "Debit", "Credit", "Resident"}, {"Object Sale", None, 10.0, "Ava Sample"}},
         "",
         20,
         2,
         0,
         1,
         0,
         1,
         {"Ava Sample"}},
        {"45 names make batches of 20, 20 and 5",
         Sales(45),
         "",
         20,
         45,
         0,
         0,
         0,
         45,
         {Buyers(1, 20), Buyers(21, 40), Buyers(41, 45)}},
        {"exactly 20 names make one batch", Sales(20), "", 20, 20, 0, 0, 0, 20, {Buyers(1, 20)}},
        {"batch size 0 behaves as 20",
         Sales(21),
         "",
         0,
         21,
         0,
         0,
         0,
         21,
         {Buyers(1, 20), Buyers(21, 21)}},
        {"a negative batch size behaves as 20",
         Sales(21),
         "",
         -3,
         21,
         0,
         0,
         0,
         21,
         {Buyers(1, 20), Buyers(21, 21)}},
        {"batch size 1", Sales(3), "", 1, 3, 0, 0, 0, 3, {"Buyer 1", "Buyer 2", "Buyer 3"}},
        {"the same name twice: the second is a dupe",
         {{"Object Sale", None, None, "Ava Sample"},
          {"Payment", None, 25.0, "Ben Example"},
          {"Object Sale", None, None, "Ava Sample"}},
         "",
         20,
         3,
         0,
         0,
         1,
         2,
         {"Ava Sample,Ben Example"}},
        {"log names match exactly after trimming, case and inner blanks count",
         {{"Object Sale", None, None, "Ava Sample"},
          {"Object Sale", None, None, "ava sample"},
          {"Object Sale", None, None, "Ava  Sample"},
          {"Object Sale", None, None, "Ben Example"},
          {"Object Sale", None, None, "  Ava Sample\t"}},
         "Ava Sample\r\n  Ben Example \r\n",
         20,
         5,
         0,
         0,
         3,
         2,
         {"ava sample,Ava  Sample"}},
        {"Object Pays above its payment: refund, and the Object Pays row is a non-sale",
         {{"Object Pays", 100.0, None, "Ava Sample"}, {"Payment", None, 100.0, "Ava Sample"}},
         "",
         20,
         2,
         1,
         1,
         0,
         0,
         {}},
        {"a payment above its Object Pays row is taken",
         {{"Payment", None, 100.0, "Ava Sample"}, {"Object Pays", 100.0, None, "Ava Sample"}},
         "",
         20,
         2,
         0,
         1,
         0,
         1,
         {"Ava Sample"}},
        {"a second payment after a matched refund is taken",
         {{"Object Pays", 100.0, None, "Ava Sample"},
          {"Payment", None, 100.0, "Ava Sample"},
          {"Payment", None, 100.0, "Ava Sample"}},
         "",
         20,
         3,
         1,
         1,
         0,
         1,
         {"Ava Sample"}},
        {"... or a dupe when the name is known",
         {{"Object Pays", 100.0, None, "Ava Sample"},
          {"Payment", None, 100.0, "Ava Sample"},
          {"Payment", None, 100.0, "Ava Sample"}},
         "Ava Sample\r\n",
         20,
         3,
         1,
         1,
         1,
         0,
         {}},
        {"a later positive Object Pays replaces the remembered one",
         {{"Object Pays", 100.0, None, "Ava Sample"},
          {"Object Pays", 50.0, None, "Ben Example"},
          {"Payment", None, 100.0, "Ava Sample"},
          {"Payment", None, 50.0, "Ben Example"}},
         "",
         20,
         4,
         1,
         2,
         0,
         1,
         {"Ava Sample"}},
        {"an Object Pays of 0, a fraction or text is not remembered",
         {{"Object Pays", 100.0, None, "Ava Sample"},
          {"Object Pays", 0.0, None, "Ben Example"},
          {"Object Pays", 7.5, None, "Cid Third"},
          {"Object Pays", "abc", None, "Dara Marsh"},
          {"Object Pays", -100.0, None, "Eli Lark"},
          {"Payment", None, 100.0, "Ava Sample"}},
         "",
         20,
         6,
         1,
         5,
         0,
         0,
         {}},
        {"amount and name must both match, case-sensitively",
         {{"Object Pays", 100.0, None, "Ava Sample"},
          {"Payment", None, 99.0, "Ava Sample"},
          {"Payment", None, 100.0, "Ben Example"},
          {"Payment", None, 100.0, "ava sample"},
          {"Payment", None, 100.0, "Ava Sample"}},
         "",
         20,
         5,
         1,
         1,
         0,
         3,
         {"Ava Sample,Ben Example,ava sample"}},
        {"amounts given as text",
         {{"Object Pays", " 100 ", None, "Ava Sample"},
          {"Payment", None, "100", "Ava Sample"},
          {"Payment", None, "+30", "Ben Example"}},
         "",
         20,
         3,
         1,
         1,
         0,
         1,
         {"Ben Example"}},
        {"payments of 0, negative, fractional or no amount are non-sales; sales need none",
         {{"Payment", None, 0.0, "A One"},
          {"Payment", None, -5.0, "B Two"},
          {"Payment", None, 12.5, "C Three"},
          {"Payment", None, 0.99, "D Four"},
          {"Payment", None, "12.0", "E Five"},
          {"Payment", None, "abc", "F Six"},
          {"Payment", None, None, "G Seven"},
          {"Payment", None, 1e10, "H Eight"},
          {"Object Sale", None, None, "I Nine"},
          {"Object Sale", 12.5, -3.0, "J Ten"},
          {"Payment", None, 1.0, "K Eleven"}},
         "",
         20,
         11,
         0,
         8,
         0,
         3,
         {"I Nine,J Ten,K Eleven"}},
        {"types compare exactly after trimming",
         {{"object sale", None, None, "Ava Sample"},
          {" Object Sale\t", None, None, "Ben Example"},
          {"Object  Sale", None, None, "Cid Third"},
          {"payment", None, 100.0, "Dara Marsh"},
          {42.0, None, None, "Eli Lark"},
          {"Land Fee", 10.0, None, "Fenna Quenby"}},
         "",
         20,
         6,
         0,
         5,
         0,
         1,
         {"Ben Example"}},
        {"an empty type cell ends the table; blanks only count as empty",
         {{"Object Sale", None, None, "Ava Sample"},
          {" \t ", None, 100.0, "Ben Example"},
          {"Object Sale", None, None, "Cid Third"}},
         "",
         20,
         1,
         0,
         0,
         0,
         1,
         {"Ava Sample"}},
        {"a missing type cell ends the table too",
         {{"Object Sale", None, None, "Ava Sample"},
          {None, None, None, "Ben Example"},
          {"Object Sale", None, None, "Cid Third"}},
         "",
         20,
         1,
         0,
         0,
         0,
         1,
         {"Ava Sample"}},
        {"a blank name cell is no name found: a non-sale, in no batch",
         {{"Object Sale", None, None, None},
          {"Object Sale", None, None, "Ava Sample"},
          {"Object Sale", None, None, "   "},
          {"Payment", None, 100.0, None},
          {"Object Sale", None, None, "Ben Example"}},
         "",
         20,
         5,
         0,
         3,
         0,
         2,
         {"Ava Sample,Ben Example"}},
        {"a blank name takes no place in a batch",
         {{"Object Sale", None, None, "Ava Sample"},
          {"Object Sale", None, None, None},
          {"Object Sale", None, None, "Ben Example"},
          {"Object Sale", None, None, "Cid Third"}},
         "",
         2,
         4,
         0,
         1,
         0,
         3,
         {"Ava Sample,Ben Example", "Cid Third"}},
        {"a blank name after a full batch makes no batch",
         Concat(Sales(20), {{"Object Sale", None, None, None}}),
         "",
         20,
         21,
         0,
         1,
         0,
         20,
         {Buyers(1, 20)}},
        {"a blank log line does not make a blank name a dupe: it is no name",
         {{"Object Sale", None, None, None}, {"Object Sale", None, None, "Ben Example"}},
         "Ava Sample\r\n\r\n",
         20,
         2,
         0,
         1,
         0,
         1,
         {"Ben Example"}},
        {"numbers as names read in general notation",
         {{"Object Sale", None, None, 42.0}, {"Object Sale", None, None, 1e20}},
         "",
         20,
         2,
         0,
         0,
         0,
         2,
         {"42,1E20"}},
        {"a realistic mix",
         Concat({{"Type", None, None, "Resident"},
                 {"Object Pays", 250.0, None, "Buyer 3"},
                 {"Payment", None, 250.0, "Buyer 3"}},
                Concat(Sales(30), {{"Payment", None, 250.0, "Buyer 7"},
                                   {"Payment", None, 250.0, "Buyer 31"},
                                   {"Stipend", None, 300.0, None},
                                   {"Object Sale", None, 95.0, "Buyer 2"}})),
         "Buyer 1\r\nBuyer 30\r\n",
         20,
         37,
         1,
         3,
         4,
         29,
         {Buyers(2, 21), Buyers(22, 29) + ",Buyer 31"}},
    };
    for (const TRuleCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTableSource cells(c.Rows);
        TRecordingProgress progress;
        std::vector<std::string> batches{"left from an earlier load"};
        TTransactionsLoad load(cells, progress, batches);
        load.SpreadsheetFile = "book.xls";
        load.LogFile = Dir.File("dispatchlog.txt");
        std::filesystem::remove(load.LogFile);
        if (!c.Log.empty())
            WriteFile(load.LogFile, c.Log);
        load.BatchSize = c.BatchSize;

        ASSERT_EQ(load.Run(), TLoadEnd::Completed);
        const TLoadCounts& n = load.Counts();
        EXPECT_EQ(n.Transactions, c.Transactions);
        EXPECT_EQ(n.Refunds, c.Refunds);
        EXPECT_EQ(n.NonSales, c.NonSales);
        EXPECT_EQ(n.Dupes, c.Dupes);
        EXPECT_EQ(n.Total, c.Total);
        EXPECT_EQ(batches, c.Batches);
        EXPECT_EQ(n.Refunds + n.NonSales + n.Dupes + n.CommaNames + n.Taken, n.Transactions);
        EXPECT_EQ(n.Taken, n.Total);
        EXPECT_EQ(cells.OpenedFile, "book.xls");
        EXPECT_EQ(cells.Closes, 1);
        EXPECT_FALSE(cells.IsOpen);
        EXPECT_EQ(progress.Lines.back(), "Completed.");
    }
}

// A batch is its names joined by commas: a name holding one ("Smith, John"
// from a quoted CSV field) would be typed as "Smith" and "John".
TEST_F(LoaderRulesTest, ANameHoldingACommaIsNoBatchItem) {
    TTableSource cells({{"Object Sale", None, 10.0, "Ava Sample"},
                        {"Object Sale", None, 10.0, "Smith, John"},
                        {"Payment", None, 10.0, "Ben Example"}});
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    load.SpreadsheetFile = "book.xls";
    load.LogFile = Dir.File("dispatchlog.txt");
    ASSERT_EQ(load.Run(), TLoadEnd::Completed);
    EXPECT_EQ(batches, std::vector<std::string>{"Ava Sample,Ben Example"});
    EXPECT_EQ(load.Counts().CommaNames, 1);
    EXPECT_EQ(load.Counts().Total, 2);
    EXPECT_NE(std::find(progress.Lines.begin(), progress.Lines.end(),
                        "1 name holding a comma, which no avatar name does (excluded)"),
              progress.Lines.end());
}

TEST(LoaderColumnsTest, TheFirstRowsTitlesNameTheColumns) {
    using TTitles = std::map<int, TCellValue>; // column -> title in row 0
    // Arguments go by role, not by sheet order: type, refund (titled Debit), payment (titled
    // Credit), name. Titles resident in 0, CREDIT in 2, Type in 5 and debit in 9 therefore become
    // columns(5, 9, 2, 0).
    const auto columns = [](int type, int refund, int payment, int name) {
        TTransactionColumns c;
        c.Type = type, c.Refund = refund, c.Payment = payment, c.Name = name, c.Titled = true;
        return c;
    };
    // The default columns, which are also the expected fallback. Titles count only as a full set:
    // if type, name or either amount is missing, none of the titles found is used.
    const TTransactionColumns fixed;
    // Columns are counted from 0, so 31 is AF, the last one searched, and 32 is the first ignored.
    // Resident and Name both title the name column; with Resident in 2 and Name in 3 the leftmost
    // wins, giving 2.
    const struct {
        const char* what;
        TTitles titles;
        TTransactionColumns expected;
    } cases[] = {
        {"no titles", {}, fixed},
        {"a transaction row", {{1, "Object Sale"}, {4, 150.0}, {6, "Ava Sample"}}, fixed},
        {"the download's own order",
         {{0, "Date"}, {1, "Type"}, {3, "Debit"}, {4, "Credit"}, {6, "Resident"}},
         columns(1, 3, 4, 6)},
        {"another order, case and blanks do not matter",
         {{0, " resident "}, {2, "CREDIT"}, {5, "Type"}, {9, "debit\t"}},
         columns(5, 9, 2, 0)},
        {"Name for the name",
         {{3, "Name"}, {31, "Type"}, {0, "Debit"}, {1, "Credit"}},
         columns(31, 0, 1, 3)},
        {"the first of two titles wins",
         {{0, "Type"}, {1, "Type"}, {2, "Resident"}, {3, "Name"}, {4, "Debit"}, {5, "Credit"}},
         columns(0, 4, 5, 2)},
        {"without an amount's title the titles are not used",
         {{0, "Type"}, {2, "Debit"}, {5, "Resident"}},
         fixed},
        {"without a name's title neither", {{0, "Type"}, {2, "Debit"}, {3, "Credit"}}, fixed},
        {"without a type's title neither", {{0, "Resident"}, {2, "Debit"}, {3, "Credit"}}, fixed},
        {"titles past column AF are not looked for",
         {{32, "Type"}, {3, "Debit"}, {4, "Credit"}, {6, "Resident"}},
         fixed},
        {"a title inside other text is none",
         {{1, "Type of sale"}, {3, "Debit"}, {4, "Credit"}, {6, "Resident"}},
         fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTableSource cells;
        // Only the titled cells are stored, all in row 0; the gaps between them stay absent from
        // the sheet.
        for (const auto& [col, title] : c.titles)
            cells.Cells[{0, col}] = title;
        // No load runs here, so the test has to open the sheet itself before the lookup.
        cells.Open("t");
        // The comparison is made inside EXPECT_TRUE, so a failure prints no column numbers; the
        // trace above is what identifies the case.
        EXPECT_TRUE(TTransactionColumns::Find(cells) == c.expected);
    }
}

TEST_F(LoaderRulesTest, TitledColumnsAreReadAndTheTitleRowCounts) {
    // Type in A, refund in E, payment in C, name in F; the fixed columns B, D
    // and G hold what would mislead.
    TTableSource cells;
    // By the titles, row 1 is an Object Pays of 100 and row 2 the matching payment, hence one
    // refund. Row 3 pays 0 in C while the 5 in D must be ignored, so it is a non-sale. Rows 4 and
    // 5 are taken. Reading the type from B would instead make row 1 a payment and row 2 a sale.
    const std::vector<std::vector<TCellValue>> rows = {
        {"Type", "x", "Credit", "", "Debit", "Name", "x"},
        {"Object Pays", "Payment", "", 100.0, 100.0, "Ava Sample", "x"},
        {"Payment", "Object Sale", 100.0, "", "", "Ava Sample", "x"},
        {"Payment", "", 0.0, 5.0, "", "Ben Example", "x"},
        {"Object Sale", "", "", "", "", "Cid Third", "x"},
        {"Payment", "", 100.0, "", "", "Dara Marsh", "x"},
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].IsEmpty())
                cells.Cells[{static_cast<int>(r), static_cast<int>(c)}] = rows[r][c];
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    // No file names or batch size are set, so the load runs on its defaults and without any log.
    EXPECT_EQ(load.Run(), TLoadEnd::Completed);
    EXPECT_TRUE(load.Columns().Titled);
    EXPECT_EQ(load.Counts().Transactions, 6);
    EXPECT_EQ(load.Counts().NonSales, 3) << "the title row, \"Object Pays\", a payment of 0";
    EXPECT_EQ(load.Counts().Refunds, 1);
    // The names come from F. An "x" here would mean that G had been read.
    EXPECT_EQ(batches, std::vector<std::string>{"Cid Third,Dara Marsh"});
}

// Only the name and batch lines change between singular and plural; the three excluded lines keep
// one wording, so a count of 1 still reads "1 non-sales".
TEST(LoaderSummaryTest, SingularAndPluralForms) {
    // With exactly one batch the line gives the number of names, not the batch size: 1 name at
    // size 20 reads "1 batch of 1 names". With none or several it gives the configured size, so 45
    // names read "3 batches of 20 names" although the last batch holds 5.
    const struct {
        int total;
        size_t batches;
        int batchSize;
        const char* names;
        const char* batchLine;
    } cases[] = {
        {0, 0, 20, "0 avatar names found.", "0 batches of 20 names created."},
        {1, 1, 20, "1 avatar name found.", "1 batch of 1 names created."},
        {20, 1, 20, "20 avatar names found.", "1 batch of 20 names created."},
        {45, 3, 20, "45 avatar names found.", "3 batches of 20 names created."},
        {12345, 618, 20, "12345 avatar names found.", "618 batches of 20 names created."},
        // A total without a batch, which no load gives, still reads plainly.
        {1, 0, 20, "1 avatar name found.", "0 batches of 20 names created."},
    };
    for (const auto& c : cases) {
        TLoadCounts counts;
        counts.Refunds = 3;
        counts.NonSales = 1;
        counts.Dupes = 0;
        counts.Total = c.total;
        // The order of the lines is part of the check, as the whole list is compared.
        const std::vector<std::string> expected = {
            "3 refunded items (excluded)", "1 non-sales (excluded)",
            "0 dupes/already sent (excluded)", c.names, c.batchLine};
        EXPECT_EQ(SummaryLines(counts, c.batches, c.batchSize), expected);
    }
}

// Pins the full sequence of lines, checks and positions, so moving or adding a single check breaks
// it. The cancel and failure tests below number their checks by this same sequence and must be
// changed along with it.
TEST_F(LoaderRulesTest, ProgressLinesAndCancelChecksComeInTheirOrder) {
    // Twelve sales: the counting pass checks once, at its tenth row.
    TTableSource cells(Sales(12));
    std::vector<std::string> events;
    // The sheet writes to a list of its own, separate from the progress events, so this test shows
    // that open precedes close but not where they fall among the lines.
    cells.Events = &events;
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    load.LogFile = Dir.File("dispatchlog.txt");
    // Three entries, the last without a line end, must count as 3. Buyer 4 is the one that matches
    // a sale, which leaves 11 names and, at 5 a batch, batches of 5, 5 and 1.
    WriteFile(load.LogFile, "Someone Else\r\nBuyer 4\r\nThird One");
    load.BatchSize = 5;
    ASSERT_EQ(load.Run(), TLoadEnd::Completed);

    std::vector<std::string> expected = {"line:Loading previously sent invites...",
                                         "check",
                                         "line:3 previously sent invites found.",
                                         "line:Loading spreadsheet...",
                                         "check",
                                         "line:Counting transactions...",
                                         "check",
                                         "check", // count 10
                                         "max:12",
                                         "line:12 transactions found.",
                                         "line:Reading spreadsheet...",
                                         "check"};
    // Positions run to 12 inclusive for 12 rows: the row that ends the table is reported and
    // checked like the others before the summary lines appear.
    for (int row = 0; row <= 12; ++row) {
        expected.push_back("pos:" + std::to_string(row));
        expected.push_back("check");
    }
    for (const char* line : {"0 refunded items (excluded)", "0 non-sales (excluded)",
                             "1 dupes/already sent (excluded)", "11 avatar names found.",
                             "3 batches of 5 names created.", "Completed."})
        expected.push_back(std::string("line:") + line);
    EXPECT_EQ(progress.Events, expected);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(batches,
              (std::vector<std::string>{"Buyer 1,Buyer 2,Buyer 3,Buyer 5,Buyer 6",
                                        "Buyer 7,Buyer 8,Buyer 9,Buyer 10,Buyer 11", "Buyer 12"}));
}

// The count is tested after each read, including the read that finds the end, which does not raise
// it. With 0 rows the end is read at count 0, giving one check. With 10 rows, count 10 is seen
// twice, once for the tenth row and once at the end. With 25 rows only 10 and 20 qualify.
TEST_F(LoaderRulesTest, CountingChecksAtEveryMultipleOfTenIncludingTheEnd) {
    // Passes of 0, 9, 10 and 25 rows: the count after each read, when a
    // multiple of 10, lets messages through.
    const struct { int rows, countingChecks; } cases[] = {{0, 1}, {9, 0}, {10, 2}, {25, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TTableSource cells(Sales(c.rows));
        TRecordingProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        ASSERT_EQ(load.Run(), TLoadEnd::Completed);
        // 3 before the pass, 1 after it, and one per row read, the end included.
        EXPECT_EQ(progress.Checks, 3 + c.countingChecks + 1 + c.rows + 1);
    }
}

// A cancelled load keeps whole batches and drops the names still being gathered. Check 9 + 19
// follows the twentieth name, so the first batch is already stored; one check earlier there is
// none.
TEST_F(LoaderRulesTest, CancelStopsAtOnceAndKeepsFinishedBatches) {
    // 45 sales, batch size 20. Checks: 1 after the first line, 2 after
    // "Loading spreadsheet...", 3 after "Counting...", 4 to 7 in the counting
    // pass (counts 10, 20, 30, 40), 8 after "Reading...", then 9 + row.
    const struct {
        int check;
        size_t lines;
        int opens;
        std::vector<std::string> batches;
    } cases[] = {
        {1, 1, 0, {}},
        {2, 3, 0, {}},
        {3, 4, 1, {}},
        {5, 4, 1, {}},
        {8, 6, 1, {}},
        {9 + 18, 6, 1, {}}, // after row 18: 19 names, no batch finished
        {9 + 19, 6, 1, {Buyers(1, 20)}},
        {9 + 44, 6, 1, {Buyers(1, 20), Buyers(21, 40)}}, // 5 names dropped
        {9 + 45, 6, 1, {Buyers(1, 20), Buyers(21, 40)}}, // at the ending row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        TTableSource cells(Sales(45));
        TRecordingProgress progress;
        // Answers true at one check number only, so a load that ignored the answer would run on
        // and be caught by the check count below.
        progress.CancelAt = [&](int check) { return check == c.check; };
        // The old entry must be gone even when the first check cancels, so the clearing has to
        // come before that check.
        std::vector<std::string> batches{"old"};
        TTransactionsLoad load(cells, progress, batches);
        ASSERT_EQ(load.Run(), TLoadEnd::Cancelled);
        EXPECT_EQ(progress.Checks, c.check) << "no check after the cancel";
        EXPECT_EQ(progress.Lines.size(), c.lines) << "no lines after the cancel";
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(cells.Opens, c.opens);
        // A cancel at check 1 or 2 comes before the open, and then no close is expected either.
        EXPECT_EQ(cells.Closes, c.opens) << "closed exactly when opened";
    }
}

// A failure reaches the caller as an exception, not as a TLoadEnd value. Batches finished before
// it stay in the caller's vector, just as after a cancel.
TEST_F(LoaderRulesTest, FailuresCloseTheWorkbookAndKeepWhatWasDone) {
    {
        SCOPED_TRACE("the workbook cannot be opened");
        TTableSource cells(Sales(3));
        cells.OpenError = "File is not a Excel file";
        TRecordingProgress progress;
        std::vector<std::string> batches{"old"};
        TTransactionsLoad load(cells, progress, batches);
        // Caught by hand because the message is compared too: the sheet's own text must arrive
        // unchanged. An exception of another type is not caught here and fails the test.
        try {
            load.Run();
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "File is not a Excel file");
        }
        // The list ends at the step that failed; the failure adds no line of its own.
        EXPECT_EQ(progress.Lines, (std::vector<std::string>{"Loading previously sent invites...",
                                                            "0 previously sent invites found.",
                                                            "Loading spreadsheet..."}));
        EXPECT_TRUE(batches.empty()) << "cleared at the start";
        // A close is expected even though the open failed, unlike a cancel before the open, where
        // there is none.
        EXPECT_EQ(cells.Closes, 1);
    }
    {
        SCOPED_TRACE("a lookup fails in the reading pass");
        TTableSource cells(Sales(45));
        TRecordingProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        // Row 30 fails once the reading pass has begun (check 8 follows
        // "Reading spreadsheet...").
        progress.CancelAt = [&](int check) {
            // The cancel hook serves here as a clock and never cancels. Check 8 is 3 before the
            // counting pass, 4 within it (counts 10 to 40) and 1 after "Reading spreadsheet...".
            // Set any earlier, the failing row could already stop the counting pass, before a
            // batch exists. Another number of sales would shift the 8.
            if (check == 8)
                cells.FailAtRow = 30;
            return false;
        };
        EXPECT_THROW(load.Run(), std::runtime_error);
        EXPECT_EQ(progress.Lines.back(), "Reading spreadsheet...");
        // Rows 0 to 19 made the stored batch; the ten names of rows 20 to 29 were still being
        // gathered and are lost.
        EXPECT_EQ(batches, (std::vector<std::string>{Buyers(1, 20)}));
        EXPECT_FALSE(cells.IsOpen);
        EXPECT_EQ(cells.Closes, 1);
    }
}

#ifdef __linux__
TEST_F(LoaderRulesTest, ALogThatExistsButCannotBeReadFailsTheLoad) {
    // Opening succeeds, reading fails: the way an unreadable log behaves even
    // for root, who may open any ordinary file.
    TTableSource cells(Sales(3));
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    // This file opens, but a read from its start fails because nothing is mapped at address 0 of
    // the process.
    load.LogFile = "/proc/self/mem";
    try {
        load.Run();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message must name the file, so that a user can tell which log could not be read.
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
    }
    // The log is read before anything else, so neither the count of known names nor the workbook's
    // opening is reached. Carrying on without the log would offer already sent names again.
    EXPECT_EQ(progress.Lines, (std::vector<std::string>{"Loading previously sent invites..."}));
    EXPECT_EQ(cells.Opens, 0);
}
#endif

// Entries and looked-up names are both trimmed, then compared exactly. The number returned counts
// lines, not different names: two blank lines around one name give 3.
TEST_F(LoaderRulesTest, KnownNamesReadEveryLineOfTheLog) {
    // CR LF must count as one line end while a lone CR or LF is one too. If CR LF were split in
    // two, the first case would give more than 2 lines and make the empty name known.
    const struct {
        const char* what;
        std::string content;
        int lines;
        std::vector<std::string> known, unknown;
    } cases[] = {
        {"CR LF", "Ava Sample\r\nBen Example\r\n", 2, {"Ava Sample", " Ben Example "}, {""}},
        {"no end on the last line", "Ava Sample\r\nBen Example", 2, {"Ben Example"}, {}},
        {"LF and lone CR", "Ava Sample\nBen Example\rCid Third\n", 3, {"Cid Third"}, {}},
        {"blank lines count and make the empty name known",
         "\r\nAva Sample\r\n\r\n",
         3,
         {"", "   "},
         {}},
        {"blanks around entries do not matter, inside they do",
         "\t Ava Sample \r\n",
         1,
         {"Ava Sample"},
         {"Ava  Sample", "ava sample", "AvaSample"}},
        {"an empty file", "", 0, {}, {"", "Ava Sample"}},
        {"8-bit names are compared as bytes",
         "Zo\xc3\xab Brightwater\r\n",
         1,
         {"Zo\xc3\xab Brightwater"},
         {"Zoe Brightwater"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Dir.File("log.txt");
        WriteFile(path, c.content);
        // A fresh object for each case, so no name carries over from the previous content.
        TKnownNames names;
        EXPECT_EQ(names.LoadFromFile(path), c.lines);
        EXPECT_EQ(names.Count(), c.lines);
        for (const std::string& name : c.known)
            EXPECT_TRUE(names.IsKnownName(name)) << "'" << name << "'";
        for (const std::string& name : c.unknown)
            EXPECT_FALSE(names.IsKnownName(name)) << "'" << name << "'";
    }
    // No log yet is a normal state: a missing file, an empty path and a folder each give 0 without
    // an exception. That differs from a log that is there but fails while being read, which stops
    // the load.
    TKnownNames none;
    EXPECT_EQ(none.LoadFromFile(Dir.File("missing.txt")), 0);
    EXPECT_EQ(none.LoadFromFile(""), 0);
    EXPECT_EQ(none.LoadFromFile(Dir.Folder()), 0) << "a folder is no log";
}

// Text keeps at most 15 significant digits, so 0.1 + 0.2 reads "0.3". Exponents start at 1E15 on
// the large side, while 123456789012345 is still written out, and below 0.0001 on the small side,
// where 0.00001 becomes "1E-5".
TEST(LoaderCellTextTest, NumbersInGeneralNotationAndWholeNumbers) {
    const struct {
        TCellValue value;
        const char* text;
        // The result is 0 for whatever is not a plain whole number within 32 bits: fractions,
        // "7.0", "1e3", a doubled sign, surrounding blanks. This is why the loader's tests treat a
        // payment of "12.0" or 1e10 like one of 0. The lowest value is written as -2147483647 - 1
        // because 2147483648 does not fit a 32-bit int.
        int integer;
    } cases[] = {
        {TCellValue(), "", 0},
        {100.0, "100", 100},
        {-100.0, "-100", -100},
        {-0.0, "0", 0},
        {12.5, "12.5", 0},
        {0.1 + 0.2, "0.3", 0},
        {99.99999999999999, "100", 100},           // beyond 15 digits
        {123456789012345.0, "123456789012345", 0}, // past 32 bits
        {2147483647.0, "2147483647", 2147483647},
        {-2147483648.0, "-2147483648", -2147483647 - 1},
        {1e15, "1E15", 0},
        {1e20, "1E20", 0},
        {0.0001, "0.0001", 0},
        {0.00001, "1E-5", 0},
        {"150", "150", 150},
        {" 150 ", " 150 ", 0}, // the loader trims before converting
        {"+7", "+7", 7},
        {"-7", "-7", -7},
        {"+-7", "+-7", 0},
        {"--7", "--7", 0},
        {"7.0", "7.0", 0},
        {"1e3", "1e3", 0},
        {"0x10", "0x10", 0},
        {"", "", 0},
        {"Ava Sample", "Ava Sample", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellValueText(c.value), c.text);
        // The whole number is taken from the text, not from the cell's number, so rounding comes
        // first: 99.99999999999999 reads "100" and then converts to 100.
        EXPECT_EQ(TextToInteger(CellValueText(c.value)), c.integer);
    }
}

} // namespace
