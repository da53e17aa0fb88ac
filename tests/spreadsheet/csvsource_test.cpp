// CSV transactions files: fields, encodings, numbers, errors, and the choice
// between workbook and CSV by content.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/filebytes.h"
#include "spreadsheet/csvsource.h"
#include "spreadsheet/fieldtext.h"
#include "spreadsheet/transactionsfile.h"
#include "spreadsheet/transactionsloader.h"
#include "support/fixturefiles.h"
#include "support/loadtestutil.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/unicode.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Parses the bytes and copies the fields into strings, since the table they belong to ends with
// this function. With the default code page 0 the expected text is UTF-8.
TRows Parse(const std::string& bytes, int codePage = 0) {
    const std::unique_ptr<TCodePageConverter> target = CreateCodePageConverter(codePage);
    TCsvTable table;
    table.Parse(bytes, *target, "t.csv");
    TRows rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < table.FieldCount(r); ++c)
            rows.back().emplace_back(table.Field(r, c));
    }
    return rows;
}

// Returns the message of a failed parse, or an empty string if the bytes parsed. On a failure it
// also checks that the table kept no rows, not even those before the bad line.
std::string ParseError(const std::string& bytes) {
    const std::unique_ptr<TCodePageConverter> target = CreateCodePageConverter(0);
    TCsvTable table;
    try {
        table.Parse(bytes, *target, "t.csv");
    } catch (const ECsvError& e) {
        EXPECT_EQ(table.RowCount(), 0) << "nothing is kept";
        return e.what();
    }
    return "";
}

TEST(CsvSourceTest, FieldsAndLines) {
    const struct {
        const char* what;
        std::string bytes;
        TRows rows;
    } cases[] = {
        {"plain, LF", "a,b,c\nd,e,f\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"CR LF, last line without an end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR alone ends a line too", "a\rb\r", {{"a"}, {"b"}}},
        {"empty fields and an empty line", "a,,\n\n,b\n", {{"a", "", ""}, {""}, {"", "b"}}},
        {"blanks are kept: trimming is the loader's", " a , b \n", {{" a ", " b "}}},
        {"quoted commas", "\"Lantern, boxed\",x\n", {{"Lantern, boxed", "x"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
        {"line breaks inside quotes",
         "\"two\r\nlines\",\"a\nb\rc\"\r\nnext\r\n",
         {{"two\r\nlines", "a\nb\rc"}, {"next"}}},
        {"empty quoted field", "\"\",x\n", {{"", "x"}}},
        {"a quote inside unquoted text is text",
         "Sam \"the Man\" Lark,x\n",
         {{"Sam \"the Man\" Lark", "x"}}},
        {"text after a closing quote is kept", "\"ab\"cd,x\n", {{"abcd", "x"}}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFType,Zo\xC3\xAB\n", {{"Type", "Zo\xC3\xAB"}}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
        {"empty file", "", {}},
        // Not valid UTF-8: Windows-1252, handed out as UTF-8 like workbook text.
        {"Windows-1252",
         "Zo\xEB,\x80\x9F,\x81\n",
         {{"Zo\xC3\xAB", "\xE2\x82\xAC\xC5\xB8", "\xC2\x81"}}},
        {"overlong UTF-8 is no UTF-8", "\xC0\xAF\n", {{"\xC3\x80\xC2\xAF"}}},
        {"each field on its own: UTF-8 beside Windows-1252",
         "Zo\xC3\xAB,\xA0x,\"q\xC3\"\xAB\n",
         {{"Zo\xC3\xAB", "\xC2\xA0x", "q\xC3\xAB"}}},
        {"an encoded surrogate is no UTF-8", "\xED\xA0\x80\n", {{"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}}},
        // The separator is the one the first lines use most, outside quotes.
        {"semicolons: commas are text",
         "a;1,5;c\nd;e,f;g\n",
         {{"a", "1,5", "c"}, {"d", "e,f", "g"}}},
        {"tabs", "a\tb c\t,\n", {{"a", "b c", ","}}},
        {"quoted separators do not count",
         "\"a;b;c\",d\n\"e;f\",g\n",
         {{"a;b;c", "d"}, {"e;f", "g"}}},
        {"a tie is a comma", "a,b;c\n", {{"a", "b;c"}}},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "a\0;\0\xEB\0\r\0\n\0",
                     12),
         {{"a", "\xC3\xAB"}}},
        {"UTF-16 BE, a surrogate pair",
         std::string("\xFE\xFF\0a\0\t\xD8\x3D\xDE\x00", 10),
         {{"a", "\xF0\x9F\x98\x80"}}},
        {"UTF-16: a lone surrogate and an odd last byte",
         std::string("\xFF\xFE\x00\xDC"
                     "a\0x",
                     7),
         {{"\xEF\xBF\xBD"
           "a\xEF\xBF\xBD"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.bytes), c.rows);
    }
}

TEST(CsvSourceTest, Utf16IsConvertedAsItIsRead) {
    // Fed in pieces of any size, the text is the same as all at once: a
    // surrogate pair or a unit split between two pieces stays whole.
    const std::string bytes("a\0\x3D\xD8\x00\xDE\xEB\0\x00\xDC"
                            "b",
                            11);
    const std::string whole = Utf16BytesToUtf8(bytes, false);
    EXPECT_EQ(whole, "a\xF0\x9F\x98\x80\xC3\xAB\xEF\xBF\xBD\xEF\xBF\xBD");
    for (size_t piece = 1; piece <= 4; ++piece) {
        SCOPED_TRACE(piece);
        TUtf16ToUtf8 decoder(false);
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += piece)
            decoder.Append(std::string_view(bytes).substr(i, piece), out);
        decoder.Finish(out);
        EXPECT_EQ(out, whole);
    }
    // A file read in chunks of 64 KiB, a pair across the first boundary.
    TTempDir dir;
    std::string file = "\xFF\xFE";
    while (file.size() < 65534)
        file += std::string("x\0", 2);
    file += std::string("\x3D\xD8\x00\xDE,\0y\0", 8);
    WriteFile(dir.File("t.txt"), file);
    TCsvCellSource source;
    source.Codepage = 65001;
    source.Open(dir.File("t.txt"));
    EXPECT_EQ(source.TextLayout(), "comma-separated UTF-16 text");
    TCellValue value;
    ASSERT_TRUE(source.GetCellValue(0, 0, 0, value));
    EXPECT_EQ(value.Text().substr(value.Text().size() - 5), "x\xF0\x9F\x98\x80");
    ASSERT_TRUE(source.GetCellValue(0, 1, 0, value));
    EXPECT_EQ(value, TCellValue("y"));
}

TEST(CsvSourceTest, AFieldIsKeptUpToOneMiB) {
    // Beyond any real field: the rest of it is passed over, not kept, and
    // the fields after it are read as ever.
    const size_t mib = size_t{1} << 20;
    const std::vector<std::string> huge = {std::string(mib + 10, 'x'),
                                           "\"" + std::string(mib, 'y') + "\"\"z\""};
    for (const std::string& field : huge) {
        const TRows rows = Parse(field + ",next\nlast\n");
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].size(), 2u);
        EXPECT_EQ(rows[0][0], std::string(mib, field[0] == '"' ? 'y' : 'x'));
        EXPECT_EQ(rows[0][1], "next");
        EXPECT_EQ(rows[1], std::vector<std::string>{"last"});
    }
}

// The euro sign has the byte 0x80 in Windows-1252, but U+2603 has no place there and becomes a
// question mark.
TEST(CsvSourceTest, TextInAnotherCodePage) {
    // The same name from UTF-8 and from Windows-1252 bytes gives the same
    // 8-bit text in the target code page.
    EXPECT_EQ(Parse("Zo\xC3\xAB Lark,\xE2\x82\xAC\xE2\x98\x83\n", 1252),
              (TRows{{"Zo\xEB Lark", "\x80?"}}));
    // 0xEB followed by a blank is not valid UTF-8, so the input is taken as Windows-1252 and comes
    // out with the same bytes.
    EXPECT_EQ(Parse("Zo\xEB Lark\n", 1252), (TRows{{"Zo\xEB Lark"}}));
}

TEST(CsvSourceTest, ErrorsSayWhatIsWrong) {
    const std::string notText =
        "\"t.csv\" is neither an Excel workbook nor a text file of transactions";
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"unclosed quote: the line where it opens",
         "Type,Name\r\n\"Object Sale,\"Ava\r\nSample\"\r\nx,\"never\r\nclosed\r\n",
         "Line 4 of \"t.csv\": a quoted field is not closed before the end of the file"},
        {"unclosed quote on the first line", "\"",
         "Line 1 of \"t.csv\": a quoted field is not closed before the end of the file"},
        // A NUL byte: a picture or an archive renamed; no line would help.
        {"NUL byte", std::string("a,b\r\nc,d\n\ne\0f\n", 14), notText},
        {"NUL character in UTF-16",
         std::string("\xFF\xFE"
                     "a\0\n\0\0\0",
                     8),
         notText},
        {"UTF-16 without a byte-order mark", std::string("a\0", 2), notText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseError(c.bytes), c.message);
    }
}

TEST(CsvSourceTest, AFileThatIsEmptyOrNoTextSaysSo) {
    // Through the program's way in, whatever the file's name: not "no
    // transactions found" nor a line number, but what the file is.
    TTempDir dir;
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20);
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty.xls", "", " is empty"},
        {"blank.csv", " \r\n\t\n", " is empty"},
        {"bom.csv", "\xEF\xBB\xBF\r\n", " is empty"},
        {"utf16.txt", std::string("\xFF\xFE\r\0\n\0", 6), " is empty"},
        {"picture.xls", png, " is neither an Excel workbook nor a text file of transactions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir.File(c.file), c.bytes);
        TXLSRead reader;
        TTransactionsCellSource cells(reader);
        try {
            cells.Open(dir.File(c.file));
            ADD_FAILURE() << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + dir.File(c.file) + "\"" + c.says);
        }
    }
}

TEST(CsvSourceTest, OneStrayByteLeavesTheOtherFieldsUtf8) {
    // A lone 0xA0 (a no-break space saved by another program) in one
    // description: only that field is read as Windows-1252, so the buyer
    // in the log stays a dupe and no name is garbled.
    TTempDir dir;
    WriteFile(dir.File("t.csv"), "Date,Type,Description,Debit,Credit,Region,Resident\n"
                                 "d,Object Sale,Lantern\xA0"
                                 "boxed,,150,r,Ren\xC3\xA9"
                                 "e Marsh\n"
                                 "d,Object Sale,Lantern,,150,r,Zo\xC3\xAB Lark\n");
    WriteFile(dir.File("log.txt"), "Ren\xC3\xA9"
                                   "e Marsh\n");
    for (const int codePage : {65001, 1252}) {
        SCOPED_TRACE(codePage);
        TXLSRead reader;
        TTransactionsCellSource cells(reader);
        cells.Codepage = codePage;
        TRecordingProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        load.SpreadsheetFile = dir.File("t.csv");
        if (codePage == 65001)
            load.LogFile = dir.File("log.txt");
        ASSERT_EQ(load.Run(), TLoadEnd::Completed);
        cells.Open(dir.File("t.csv"));
        TCellValue description, name;
        cells.GetCellValue(0, 2, 1, description);
        cells.GetCellValue(0, 6, 1, name);
        if (codePage == 65001) {
            EXPECT_EQ(load.Counts().Dupes, 1);
            EXPECT_EQ(batches, std::vector<std::string>{"Zo\xC3\xAB Lark"});
            EXPECT_EQ(description, TCellValue("Lantern\xC2\xA0"
                                              "boxed"));
            EXPECT_EQ(name, TCellValue("Ren\xC3\xA9"
                                       "e Marsh"));
        } else {
            EXPECT_EQ(batches, std::vector<std::string>{"Ren\xE9"
                                                        "e Marsh,Zo\xEB Lark"});
            EXPECT_EQ(description, TCellValue("Lantern\xA0"
                                              "boxed"));
        }
        EXPECT_EQ(cells.TextLayout(), "comma-separated UTF-8 and Windows-1252 text");
    }
}

TEST(CsvSourceTest, NumbersAsASpreadsheetReadsThem) {
    // The whole field must be a number, apart from blanks around it. "inf", "nan" and "0x10" are
    // refused although strtod would take them, and so is "1e999", which is too large for a double.
    // A comma is not accepted as a thousands separator.
    const struct {
        const char* text;
        bool isNumber;
        double value;
    } cases[] = {
        {"100", true, 100},   {"100.00", true, 100}, {" -40 ", true, -40}, {"+7", true, 7},
        {"12.5", true, 12.5}, {".5", true, 0.5},     {"1e3", true, 1000},  {"0100", true, 100},
        {"1E+2", true, 100},  {"abc", false, 0},     {"1,000", false, 0},  {"12abc", false, 0},
        {"inf", false, 0},    {"nan", false, 0},     {"0x10", false, 0},   {"1e", false, 0},
        {"-", false, 0},      {".", false, 0},       {"1e999", false, 0},  {"L$100", false, 0},
        {"+-1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        EXPECT_EQ(CsvFieldNumber(c.text, value), c.isNumber);
        if (c.isNumber) {
            // Exact comparison works because the values in these tables, such as 12.5 and 0.5,
            // have exact binary forms.
            EXPECT_EQ(value, c.value);
        }
    }
    // Where fields are not separated by commas, a comma may be the point.
    const struct {
        const char* text;
        // Whether the text is a number when a comma may be the decimal point, and when it may not.
        // A point still works in both modes, but mixing the two as in "1.000,00" is refused, as is
        // a second comma.
        bool withComma, withoutComma;
        double value;
    } commaCases[] = {
        {"100,00", true, false, 100},  {"-12,5", true, false, -12.5}, {",5", true, false, 0.5},
        {"1,5e2", true, false, 150},   {"12.5", true, true, 12.5},    {"1.000,00", false, false, 0},
        {"1,000,00", false, false, 0}, {",", false, false, 0},
    };
    for (const auto& c : commaCases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        // The last argument allows the decimal comma: "1,5e2" is no number without it and 150 with
        // it.
        EXPECT_EQ(CsvFieldNumber(c.text, value, false), c.withoutComma);
        EXPECT_EQ(CsvFieldNumber(c.text, value, true), c.withComma);
        if (c.withComma) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(CsvSourceTest, CellsOfAnOpenFile) {
    TTempDir dir;
    WriteFile(dir.File("t.csv"), "a,,100.00\r\nb\r\n");
    TCsvCellSource source;
    TCellValue value;
    // A source without an open file has no cells; asking is allowed and returns false.
    EXPECT_FALSE(source.GetCellValue(0, 0, 0, value)) << "nothing before Open";
    source.Open(dir.File("t.csv"));
    EXPECT_TRUE(source.GetCellValue(0, 0, 0, value));
    EXPECT_EQ(value, TCellValue("a"));
    EXPECT_TRUE(source.GetCellValue(0, 2, 0, value));
    // A field that reads as a number is handed out as one, so "100.00" compares equal to the
    // double 100.0 and not to a text.
    EXPECT_EQ(value, TCellValue(100.0));
    // A marker that shows later whether a lookup that returned false wrote to its output.
    value = TCellValue("untouched");
    // In order: an empty field, a column past the end of row 0, one past the end of the shorter
    // row 1, a row past the last, and negative indexes. All count as no cell.
    for (const auto& [col, row] : std::initializer_list<std::pair<int, int>>{
             {1, 0}, {3, 0}, {1, 1}, {0, 2}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(source.GetCellValue(0, col, row, value)) << col << "," << row;
    EXPECT_FALSE(source.GetCellValue(1, 0, 0, value)) << "one sheet only";
    EXPECT_EQ(value, TCellValue("untouched"));
    // The line end after "b" does not start a third row.
    EXPECT_EQ(source.RowLimit(), 2);
    source.Close();
    EXPECT_FALSE(source.GetCellValue(0, 0, 0, value));

    try {
        // Opens again after Close, this time with a path where there is no file; the error has to
        // name it.
        source.Open(dir.File("missing.csv"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing.csv"), std::string::npos) << e.what();
    }
}

TEST(CsvSourceTest, ContentDecidesTheFormat) {
    TTempDir dir;
    const struct {
        const char* file;
        std::string bytes;
        TTransactionsFormat format;
    } cases[] = {
        {"renamed.csv", ReadFile(Fixture("one-name.xls")), TTransactionsFormat::Workbook},
        {"bare.csv", std::string("\x09\x08\x10\x00\x00\x06\x10\x00", 8),
         TTransactionsFormat::Workbook},
        {"biff2.xls", std::string("\x09\x00\x04\x00", 4), TTransactionsFormat::Workbook},
        {"text.xls", "Date,Type\r\n", TTransactionsFormat::Csv},
        {"empty.xls", "", TTransactionsFormat::Csv},
        {"tab.csv", "\tType\n", TTransactionsFormat::Csv},
        {"short.xls", "\xD0\xCF", TTransactionsFormat::Csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir.File(c.file), c.bytes);
        EXPECT_EQ(DetectTransactionsFormat(dir.File(c.file)), c.format);
    }
    // A file that cannot be opened is no guess at either format.
    try {
        DetectTransactionsFormat(dir.File("missing.csv"));
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Missing());
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir.File("missing.csv") +
                                             "\". No such file or directory");
    }
}

TEST(CsvSourceTest, ACsvFileLoadsWithTheWorkbooksRules) {
    // The loader over a CSV file through the same source the program uses:
    // a header row counts as a non-sale, amounts with decimals are numbers,
    // quoted names with commas stay one field.
    TTempDir dir;
    WriteFile(dir.File("t.csv"),
              "\xEF\xBB\xBF"
              "Date,Type,Description,Debit,Credit,Region,Resident\r\n"
              "2009-11-30,Object Pays,Refund,100.00,,Harrowmere,Ava Sample\r\n"
              "2009-11-29,Payment,\"Payment, \"\"thanks\"\"\r\n\",,100.00,,"
              "Ava Sample\r\n"
              "2009-11-28,Object Sale,Lantern,,150,Harrowmere,\"Zo\xC3\xAB Lark\"\r\n"
              "2009-11-27,Payment,,,12.5,,Ben Example\r\n"
              "2009-11-26,Payment,,,25,,Cid Third\r\n");
    // The cell source is built over a workbook reader even though this file is text; it picks the
    // format when the load opens the file. Run puts its result into `batches`.
    TXLSRead reader;
    TTransactionsCellSource cells(reader);
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    load.SpreadsheetFile = dir.File("t.csv");
    EXPECT_EQ(load.Run(), TLoadEnd::Completed);
    EXPECT_EQ(cells.Format(), TTransactionsFormat::Csv);
    // Six rows, header included, although the line break inside the quoted description spreads
    // them over seven lines of the file.
    EXPECT_EQ(load.Counts().Transactions, 6);
    EXPECT_EQ(load.Counts().Refunds, 1);
    EXPECT_EQ(load.Counts().NonSales, 3);
    // Neither Ava Sample, whose 100.00 payment stands beside a refund of 100.00, nor Ben Example
    // with 12.5 reaches the batch.
    EXPECT_EQ(batches, std::vector<std::string>{"Zo\xC3\xAB Lark,Cid Third"});
}

TEST(CsvSourceTest, DialectsOfSpreadsheetProgramsLoadAlike) {
    // The same transactions as spreadsheet programs save them: every dialect
    // gives the same cells as the plain comma-separated file and the same
    // batches; a list of another kind is an error that says what was sought.
    const struct {
        const char* file;
        const char* layout;
        bool sameCells; // columns as in comma.csv
    } cases[] = {
        {"comma.csv", "comma-separated UTF-8 text", true},
        {"comma-bom.csv", "comma-separated UTF-8 text", true},
        {"semicolon.csv", "semicolon-separated UTF-8 text", true},
        {"semicolon-1252.csv", "semicolon-separated Windows-1252 text", false},
        {"tab-utf16le.txt", "tab-separated UTF-16 text", true},
        {"tab-utf16be.txt", "tab-separated UTF-16 text", true},
        {"reordered.csv", "semicolon-separated UTF-8 text", false},
    };
    const auto dialect = [](const std::string& name) { return Fixture("dialects/" + name); };
    // Text in Windows-1252, whatever the system's code page.
    TXLSRead unused;
    TTransactionsCellSource reference(unused);
    reference.Codepage = 1252;
    reference.Open(dialect("comma.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TXLSRead reader;
        TTransactionsCellSource cells(reader);
        cells.Codepage = 1252;
        TRecordingProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        load.SpreadsheetFile = dialect(c.file);
        ASSERT_EQ(load.Run(), TLoadEnd::Completed);
        // The title row counts, as a non-sale.
        EXPECT_EQ(load.Counts().Transactions, 7);
        EXPECT_EQ(load.Counts().Refunds, 1);
        EXPECT_EQ(load.Counts().NonSales, 3);
        EXPECT_EQ(batches, std::vector<std::string>{"Zo\xEB Lark,Cid Third,Dara Marsh"});
        cells.Open(dialect(c.file));
        EXPECT_EQ(cells.TextLayout(), c.layout);
        if (c.sameCells) {
            EXPECT_EQ(cells.RowLimit(), 7);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 8; ++col) {
                    TCellValue expected, actual;
                    reference.GetCellValue(0, col, row, expected);
                    cells.GetCellValue(0, col, row, actual);
                    EXPECT_EQ(actual, expected) << "row " << row << ", column " << col;
                }
        }
    }

    TXLSRead reader;
    TTransactionsCellSource cells(reader);
    TRecordingProgress progress;
    std::vector<std::string> batches{"earlier"};
    TTransactionsLoad load(cells, progress, batches);
    load.SpreadsheetFile = dialect("contacts.csv");
    try {
        load.Run();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No transactions found in " + dialect("contacts.csv") +
                      ": read as comma-separated UTF-8 text, no row has \"Object Sale\", "
                      "\"Payment\" or \"Object Pays\" in column B, and the first row does not "
                      "name the columns \"Type\", \"Debit\", \"Credit\" and \"Resident\" "
                      "(or \"Name\").");
    }
    EXPECT_EQ(progress.Lines.back(), "Counting transactions...");
}

TEST(CsvSourceTest, TextThatHoldsNoTransactionsIsAnError) {
    // Not a workbook's rule: an empty sheet completes with nothing, but a
    // text file must show that it holds transactions. A file whose title
    // row names the columns may hold none (an empty date range).
    TTempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        bool fails;
    } cases[] = {
        {"one column", "Ava Sample\nBen Example\n", true},
        {"no known type in column B", "x,Land Fee,,,,,Ava Sample\n", true},
        {"a semicolon file seen as one column would be this", "d;Land Fee;;;;;A\n", true},
        {"titles only", "Date,Type,Description,Debit,Credit,Region,Resident\n", false},
        {"a known type below other rows", "x,Land Fee\nx,Payment,,,5,,Ava Sample\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.File("t.csv"), c.bytes);
        TXLSRead reader;
        TTransactionsCellSource cells(reader);
        TRecordingProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        load.SpreadsheetFile = dir.File("t.csv");
        bool failed = false;
        try {
            load.Run();
        } catch (const std::runtime_error& e) {
            failed = std::string(e.what()).rfind("No transactions found in ", 0) == 0;
            EXPECT_TRUE(failed) << e.what();
        }
        EXPECT_EQ(failed, c.fails);
    }
}

TEST(CsvSourceTest, ACsvFileIsNotCutAtTheWorkbooksLastRow) {
    // A sheet ends at row 65535; a CSV download of a busy year may go on.
    TTempDir dir;
    std::string text;
    // Above the 65536 rows that a sheet can hold, so a limit carried over from workbooks would
    // show in the counts.
    const int rows = 70000;
    // The numbered names are all different, so none is dropped as a duplicate, and there is no
    // header row that would add to the transactions.
    for (int i = 0; i < rows; ++i)
        text += "d,Object Sale,x,,150,r,Buyer " + std::to_string(i) + "\n";
    WriteFile(dir.File("long.csv"), text);
    TXLSRead reader;
    TTransactionsCellSource cells(reader);
    TRecordingProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    load.SpreadsheetFile = dir.File("long.csv");
    // 70000 names at 1000 a batch give the 70 batches expected below.
    load.BatchSize = 1000;
    EXPECT_EQ(load.Run(), TLoadEnd::Completed);
    EXPECT_EQ(load.Counts().Transactions, rows);
    EXPECT_EQ(load.Counts().Total, rows);
    ASSERT_EQ(batches.size(), 70u);
    // The text after the last comma of the last batch is the last buyer, which shows that the end
    // of the file was read and the order kept.
    EXPECT_EQ(batches.back().substr(batches.back().rfind(',') + 1), "Buyer 69999");
}

} // namespace
