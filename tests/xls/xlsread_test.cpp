#include "workbookwriter.h"
#include "xls/storage.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Turns the result of Open into a string: empty on success, otherwise the exception's message. It
// catches std::exception, so a failure of another type shows up as an unexpected message instead
// of ending the test.
std::string OpenError(TXLSRead& reader) {
    try {
        reader.Open();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Builds one record: id and data length as 16-bit values, low byte first, then the data.
// Record(0x0209, six bytes) gives 09 02 06 00 and the six bytes, 10 in all. The length field
// limits data to 65535 bytes. Tests that expect an offset in a message count these four header
// bytes too.
std::vector<uint8_t> Record(uint16_t id, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                static_cast<uint8_t>(data.size()),
                                static_cast<uint8_t>(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(XLSRead, BlankFileNameIsMissing) {
    // Control characters count as blank just as spaces do, so a name made of 0x01, 0x1F and a
    // space is reported as missing and not as a file that cannot be opened.
    for (const char* name : {"", "   ", "\t \r\n", "\x01\x1f "}) {
        TXLSRead reader;
        reader.FileName = name;
        EXPECT_EQ("Filename is missing", OpenError(reader));
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST(XLSRead, FileNameIsUsedUntrimmed) {
    const std::string path = "/tmp/ xlsread-spaced.xls";
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("bare-biff3.xls"));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    TXLSRead reader;
    reader.FileName = path;
    EXPECT_EQ("", OpenError(reader));
    // The file without the trailing space exists at this point, so a reader that trimmed the name
    // would open it. The failure, with the space kept inside the quotes, shows the name is used as
    // given.
    reader.FileName = path + " ";
    EXPECT_EQ("Cannot open file \"" + path + " \". No such file or directory", OpenError(reader));
    std::remove(path.c_str());
}

TEST(XLSRead, MissingFileGivesTheSystemsError) {
    TXLSRead reader;
    reader.FileName = "/nonexistent/book.xls";
    EXPECT_EQ("Cannot open file \"/nonexistent/book.xls\". No such file or directory",
              OpenError(reader));
    reader.FileName = "/tmp";
    EXPECT_EQ("Cannot open file \"/tmp\". Is a directory", OpenError(reader));
}

#if !defined(_WIN32)
TEST(XLSRead, DevicesAndPipesAreRefusedWithoutWaiting) {
    char folder[] = "/tmp/xlstest-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/pipe.xls";
    const std::string link = std::string(folder) + "/zero.xls";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", link);
    TXLSRead reader;
    for (const std::string& path : {fifo, link, std::string("/dev/null")}) {
        reader.FileName = path;
        EXPECT_EQ("Cannot open file \"" + path + "\". Not a file but a device or a pipe",
                  OpenError(reader));
    }
    std::filesystem::remove_all(folder);
}
#else
// A device name opens like a file on Windows, with any extension and in any
// folder, and the device namespace opens devices and volumes by name. (The
// console's names are left out: without a console, as under a test runner,
// they do not open at all.)
TEST(XLSRead, DeviceNamesAreRefused) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    TXLSRead reader;
    for (const std::string& path :
         {std::string("NUL"), folder + "\\nul.xls", std::string("\\\\.\\NUL")}) {
        reader.FileName = path;
        EXPECT_EQ("Cannot open file \"" + path + "\". Not a file but a device or a pipe",
                  OpenError(reader));
    }
    // A serial port or a volume may also be refused by the system itself (no
    // such port, no administrator's rights); it is never read.
    for (const std::string& path : {std::string("COM1"), std::string("\\\\.\\C:")}) {
        reader.FileName = path;
        EXPECT_EQ(OpenError(reader).rfind("Cannot open file \"" + path + "\". ", 0), 0u) << path;
    }
}
#endif

// Another program may cut the file short while it is open (a download still
// going): the reader has what it read at Open.
TEST(XLSRead, AWorkbookCutShortWhileOpenKeepsItsCells) {
    const TWorkbookWriter writer = MakeTransactionsWorkbook(3000, true);
    TTempFile file(writer.CompoundFile());
    TXLSRead reader;
    reader.FileName = file.Name();
    reader.Open();
    const std::string first = Outcome(reader, 0, 1, 1);
    const std::string last = Outcome(reader, 0, 1, 2999);
    ASSERT_EQ(first.rfind("t:", 0), 0u) << first;
    std::filesystem::resize_file(file.Name(), 0);
    EXPECT_EQ(Outcome(reader, 0, 1, 2999), last);
    EXPECT_EQ(Outcome(reader, 0, 1, 1), first);
    EXPECT_EQ(Outcome(reader, 0, 1, 3000), "-");
}

#if !defined(_WIN32)
// A file is judged by its start and its size before it is read: a huge one
// (sparse here, so it takes no disk) is refused at once, whatever its start,
// and the process never holds its bytes.
TEST(XLSRead, HugeFilesAreRefusedBeforeTheyAreRead) {
    const std::vector<uint8_t> compound = ReadFileBytes(FixturePath("hand-onesheet.xls"));
    ASSERT_GE(compound.size(), 512u);
    const std::vector<uint8_t> soundHeader(compound.begin(), compound.begin() + 512);
    const std::vector<uint8_t> signatureOnly(compound.begin(), compound.begin() + 8);
    const std::vector<uint8_t> bof = Record(0x0809, {0, 5, 0x10, 0, 0, 0, 0, 0});
    struct TCase {
        std::vector<uint8_t> Start;
        uint64_t Size;
        std::string Expected;
    };
    const TCase cases[] = {
        {soundHeader, 1900000000, "File is too large"},
        {soundHeader, (uint64_t{256} << 20) + 1, "File is too large"},
        {bof, 1900000000, "File is too large"},
        {signatureOnly, 1900000000, "Compound file is damaged: unsupported sector size"},
        {{}, 1900000000, "File is not a Excel file"},
    };
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected + " at " + std::to_string(c.Size));
        TTempFile file(c.Start);
        ASSERT_EQ(0, truncate(file.Name().c_str(), static_cast<off_t>(c.Size)));
        TXLSRead reader;
        reader.FileName = file.Name();
        EXPECT_EQ(c.Expected, OpenError(reader));
        EXPECT_FALSE(reader.IsOpen());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // In kilobytes; reading any of the files would add their size.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
}
#endif

TEST(XLSRead, LookupsNeedAnOpenFile) {
    TXLSRead reader;
    EXPECT_EQ("!File is not open", Outcome(reader, 0, 0, 0));
    reader.Close(); // harmless when nothing is open
    reader.FileName = FixturePath("hand-onesheet.xls");
    reader.Open();
    EXPECT_EQ("n:1", Outcome(reader, 0, 0, 0));
    reader.Close();
    EXPECT_EQ("!File is not open", Outcome(reader, 0, 0, 0));
    EXPECT_EQ(6, reader.FormatLevel()); // kept after Close
    reader.Close();

    // A failed Open leaves the reader closed.
    reader.FileName = FixturePath("bad-text.xls");
    EXPECT_EQ("File is not a Excel file", OpenError(reader));
    EXPECT_EQ("!File is not open", Outcome(reader, 0, 0, 0));
}

// Open is called a second time with no Close between. Cell (0, 0) is the number 1 in the first
// file and a text in the second, so the answer tells which workbook is being read.
TEST(XLSRead, OpenOnAnOpenReaderSwitchesFiles) {
    TXLSRead reader;
    reader.FileName = FixturePath("hand-onesheet.xls");
    reader.Open();
    reader.FileName = FixturePath("hand-both.xls");
    reader.Open();
    EXPECT_EQ("t:from Workbook", Outcome(reader, 0, 0, 0));
}

TEST(XLSRead, NotFoundLeavesTheValueAlone) {
    TXLSRead reader;
    reader.FileName = FixturePath("hand-cells8.xls");
    reader.Open();
    // UseIndex is switched while the file stays open, so both ways of looking up work on the same
    // opened workbook.
    for (bool index : {true, false}) {
        reader.UseIndex = index;
        // The value starts as a number and later as a text, so a miss or a failure that cleared or
        // replaced it would show in either form. Arguments are sheet, column, row.
        TCellValue value(5.0);
        EXPECT_FALSE(reader.GetCellValue(1, 6, 2, value)); // beyond a MULRK
        EXPECT_EQ(TCellValue(5.0), value);
        value = TCellValue(std::string("kept"));
        EXPECT_FALSE(reader.GetCellValue(1, 0, 5, value)); // a BLANK
        EXPECT_EQ(TCellValue(std::string("kept")), value);
        EXPECT_THROW(reader.GetCellValue(1, 6, 3, value), EXLSError); // bad SST index
        EXPECT_EQ(TCellValue(std::string("kept")), value);
        // The hit at the end shows that the same variable is overwritten once a cell is found.
        EXPECT_TRUE(reader.GetCellValue(1, 4, 2, value));
        EXPECT_EQ(TCellValue(30.0), value);
    }
}

TEST(XLSRead, BooleanResultsUseTheSettings) {
    TXLSRead reader;
    reader.FileName = FixturePath("hand-cells8.xls");
    reader.Open();
    EXPECT_EQ("t:TRUE", Outcome(reader, 1, 4, 4));
    // The cell was already looked up as TRUE. Changing the words now must change the next answer
    // without opening the file again, so a converted text must not be kept from the earlier
    // lookup.
    reader.StrTRUE = "Yes";
    reader.StrFALSE = "No";
    EXPECT_EQ("t:Yes", Outcome(reader, 1, 4, 4));
    EXPECT_EQ("t:No", Outcome(reader, 1, 5, 4));
}

TEST(XLSRead, SharedStringsFollowTheCodepage) {
    TXLSRead reader;
    reader.FileName = FixturePath("hand-cells8.xls");
    reader.Open();
    struct TCase {
        int Codepage;
        int Col;
        std::string Expected;
    };
    // The cases run in order on one open reader, so strings already looked up must be converted
    // anew after each SetCodepage. Column 1, for example, is asked for under 0, 1252, 65001 and 0
    // again. The last case also shows that the failure under 12345 does not outlast the setting.
    const TCase cases[] = {
        {0, 1, "t:Grüße"},
        {0, 2, "t:日本語"},
        // 8-bit shared strings go byte for byte into a single-byte code page.
        {1252, 1,
         "t:Gr\xFC\xDF"
         "e"},
        // One replacement byte per character the code page lacks.
        {1252, 2, "t:???"},
        {932, 2, "t:\x93\xFA\x96\x7B\x8C\xEA"},
        {65001, 1, "t:Grüße"},
        // LABEL text goes to the system's code page whatever the setting.
        {1252, 4, "t:Wide ж"},
        {-5, 2, "t:日本語"},
        {12345, 2, "!Code page 12345 is not supported"},
        {0, 1, "t:Grüße"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Codepage);
        reader.SetCodepage(c.Codepage);
        // A negative code page is stored as 0: -5 reads back as 0 and gives the same text as 0
        // does. The unsupported 12345 is stored unchanged and fails only at the lookup.
        EXPECT_EQ(c.Codepage < 0 ? 0 : c.Codepage, reader.Codepage());
        EXPECT_EQ(c.Expected, Outcome(reader, 1, c.Col, 3));
    }

    reader.FileName = FixturePath("hand-sst.xls");
    reader.Open();
    reader.SetCodepage(1251);
    // The literal is split after \xF0 because a and b are hex digits and would otherwise be taken
    // as part of the escape.
    EXPECT_EQ("t:\xCF\xF0"
              "ab",
              Outcome(reader, 0, 0, 3));
}

TEST(XLSRead, RepeatedLookupsAgree) {
    TXLSRead reader;
    reader.FileName = FixturePath("hand-indexed8.xls");
    reader.Open();
    // Each round changes sheet and ends with a miss on an earlier row, so a position remembered
    // from one lookup must not affect the next round.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("t:s3", Outcome(reader, 0, 1, 98));
        EXPECT_EQ("n:93", Outcome(reader, 1, 0, 62));
        EXPECT_EQ("-", Outcome(reader, 0, 2, 10));
    }
}

// Levels 1 to 3: the first lookup after Open starts after the BOF, every
// later one at the stream's start, also after a failed lookup.
TEST(XLSRead, WorksheetFilesSkipTheirFirstRecords) {
    for (bool index : {true, false}) {
        SCOPED_TRACE(index);
        TXLSRead reader;
        reader.UseIndex = index;
        reader.FileName = FixturePath("bare-biff2.xls");
        reader.Open();
        EXPECT_EQ("n:2.5", Outcome(reader, 0, 0, 1));
        EXPECT_EQ("n:1", Outcome(reader, 0, 0, 0));
        // Opening again restores the special start for the first lookup: the same question now
        // gets a miss first and the number 1 second.
        reader.Open();
        EXPECT_EQ("-", Outcome(reader, 0, 0, 0));
        EXPECT_EQ("n:1", Outcome(reader, 0, 0, 0));

        reader.FileName = FixturePath("bare-biff4.xls");
        reader.Open();
        // This failing lookup is the first after Open and uses up the special start, so the next
        // one begins at the stream's start and finds its cell.
        EXPECT_EQ("!List index out of bounds (0)", Outcome(reader, 0, 2, 0));
        EXPECT_EQ("t:FALSE", Outcome(reader, 0, 0, 0));
    }
}

// Records longer than the format's maximum are read whole.
TEST(XLSRead, LongRecordsAreReadWhole) {
    const std::string text(3000, 'x');
    // The fields are row 1, column 2, a format index of 15 and the text length, each two bytes
    // with the low byte first; 3000 is stored as B8 0B. With the text the data comes to 3008
    // bytes, well over the 2080 that MaxRecordSize reports.
    std::vector<uint8_t> label = {1,
                                  0,
                                  2,
                                  0,
                                  15,
                                  0,
                                  static_cast<uint8_t>(text.size() & 0xFF),
                                  static_cast<uint8_t>(text.size() >> 8)};
    label.insert(label.end(), text.begin(), text.end());
    std::vector<uint8_t> bytes = Record(0x0209, {3, 0, 0x10, 0, 0, 0});
    const auto index = Record(0x020B, std::vector<uint8_t>(12, 0));
    const auto cell = Record(0x0204, label);
    const auto eof = Record(0x000A, {});
    for (const auto* part : {&index, &cell, &eof})
        bytes.insert(bytes.end(), part->begin(), part->end());
    TTempFile file(bytes);
    TXLSRead reader;
    reader.FileName = file.Name();
    reader.Open();
    EXPECT_EQ(2080, reader.MaxRecordSize());
    EXPECT_EQ("t:" + text, Outcome(reader, 0, 2, 1));
}

// A cell record too short for its value fails; one too short to name a cell
// is passed over.
TEST(XLSRead, ShortRecords) {
    // The offset in the expected message follows from the record sizes: BOF takes 4 + 6 = 10
    // bytes, INDEX 4 + 12 = 16 and the record without a column 4 + 2 = 6, so the one without a
    // value starts at 32. Adding or resizing a record before it changes that number.
    std::vector<uint8_t> bytes = Record(0x0209, {3, 0, 0x10, 0, 0, 0});
    for (const auto& part :
         {Record(0x020B, std::vector<uint8_t>(12, 0)), Record(0x0203, {0, 0}), // no column
          Record(0x0203, {0, 0, 1, 0, 0, 0, 0}),                               // no value
          Record(0x0203, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x29, 0x40}), Record(0x000A, {})})
        bytes.insert(bytes.end(), part.begin(), part.end());
    TTempFile file(bytes);
    TXLSRead reader;
    reader.FileName = file.Name();
    reader.Open();
    // This cell comes after both short records, so a damaged record must not stop a lookup for
    // another cell. The bytes 29 40 end the little-endian double 0x4029000000000000, which is
    // 12.5.
    EXPECT_EQ("n:12.5", Outcome(reader, 0, 2, 0));
    EXPECT_EQ("!Record 0x0203 at offset 32 is too short", Outcome(reader, 0, 1, 0));
    EXPECT_EQ("-", Outcome(reader, 0, 0, 1));
}

// Small files are mapped, files of several megabytes read into memory:
// both read back what was written.
TEST(XLSRead, GeneratedWorkbookReadsBack) {
    for (int rows : {500, 30000}) {
        SCOPED_TRACE(rows);
        const TWorkbookWriter writer = MakeTransactionsWorkbook(rows, true);
        TTempFile file(writer.CompoundFile());
        TXLSRead reader;
        reader.FileName = file.Name();
        reader.Open();
        for (const auto& cell : writer.Sheets[0].Cells) {
            TCellValue value;
            ASSERT_TRUE(reader.GetCellValue(0, cell.Col, cell.Row, value));
            // For the last kind the expected number is decoded here: the low two bits of an RK
            // value are flags and the rest is a signed integer, so 22 gives 22 >> 2 = 5. The cast
            // to int32_t before the shift keeps negative values negative. This holds for RK values
            // that store unscaled integers.
            if (cell.Kind == TWorkbookWriter::TCell::kText)
                ASSERT_EQ(TCellValue(cell.Text), value);
            else if (cell.Kind == TWorkbookWriter::TCell::kNumber)
                ASSERT_EQ(TCellValue(cell.Value), value);
            else
                ASSERT_EQ(TCellValue(static_cast<double>(static_cast<int32_t>(cell.RkValue) >> 2)),
                          value);
        }
        // Rows count from 0, so the row numbered rows is the first one past the end.
        EXPECT_EQ("-", Outcome(reader, 0, 1, rows));
    }
}

TEST(XLSRead, OpensWorkbooksHeldInMemory) {
    for (const char* name : {"hand-cells8.xls", "bare-biff5.xls", "real-index.xls"}) {
        SCOPED_TRACE(name);
        // Declared before the readers, the buffer is destroyed after them and stays valid for as
        // long as fromMemory exists.
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(name));
        TXLSRead fromFile, fromMemory;
        fromFile.FileName = FixturePath(name);
        fromFile.Open();
        fromMemory.OpenMemory(bytes.data(), bytes.size());
        EXPECT_EQ(fromFile.FormatLevel(), fromMemory.FormatLevel());
        // The grid need not fit each workbook: Outcome turns misses and failures into text, so
        // cells or sheets that do not exist are compared as well.
        for (int sheet = 0; sheet < 3; ++sheet)
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 4; ++col)
                    EXPECT_EQ(Outcome(fromFile, sheet, col, row),
                              Outcome(fromMemory, sheet, col, row));
    }
    TXLSRead reader;
    EXPECT_THROW(reader.OpenMemory(nullptr, 0), EXLSError);
    EXPECT_FALSE(reader.IsOpen());
    const uint8_t text[] = "plain text, not a workbook";
    // The message is checked as well as the type, so the exception is caught by hand. ADD_FAILURE
    // reports the case where OpenMemory returns normally.
    try {
        reader.OpenMemory(text, sizeof(text));
        ADD_FAILURE() << "no failure";
    } catch (const EXLSError& e) {
        EXPECT_STREQ("File is not a Excel file", e.what());
    }
}

// A worksheet whose cell records are not in row order: each lookup still
// gives the first record in the stream that holds the cell.
TEST(XLSRead, RowsOutOfOrderKeepTheFirstRecord) {
    auto number = [](uint16_t row, uint16_t col, double value) {
        std::vector<uint8_t> data = {static_cast<uint8_t>(row),
                                     static_cast<uint8_t>(row >> 8),
                                     static_cast<uint8_t>(col),
                                     static_cast<uint8_t>(col >> 8),
                                     15,
                                     0};
        // The record stores the double low byte first, and copying its memory gives that order on
        // a little-endian host.
        uint8_t raw[8];
        std::memcpy(raw, &value, 8);
        data.insert(data.end(), raw, raw + 8);
        return Record(0x0203, data);
    };
    // The rows come as 5, 2, 5, 2, 0, 2. Cell (5, 0) is written as 1 and then 3, and row 2 column
    // 0 as 2 and then 6; the earlier value must win each time. Row 2 column 1 appears only after
    // the stream has gone back to row 5. The record for row 9 follows the EOF and must not be
    // found.
    std::vector<uint8_t> bytes = Record(0x0209, {3, 0, 0x10, 0, 0, 0});
    for (const auto& part : {Record(0x020B, std::vector<uint8_t>(12, 0)), number(5, 0, 1),
                             number(2, 0, 2), number(5, 0, 3), number(2, 1, 4), number(0, 0, 5),
                             number(2, 0, 6), Record(0x000A, {}), number(9, 9, 7)})
        bytes.insert(bytes.end(), part.begin(), part.end());
    for (bool useIndex : {true, false}) {
        TXLSRead reader;
        reader.UseIndex = useIndex;
        reader.OpenMemory(bytes.data(), bytes.size());
        EXPECT_EQ("n:1", Outcome(reader, 0, 0, 5));
        EXPECT_EQ("n:2", Outcome(reader, 0, 0, 2));
        EXPECT_EQ("n:4", Outcome(reader, 0, 1, 2));
        EXPECT_EQ("n:5", Outcome(reader, 0, 0, 0));
        EXPECT_EQ("-", Outcome(reader, 0, 9, 9)); // after the EOF
    }
}

// Within a row, the first record that holds a column wins also where
// records overlap or run right to left; lookups that move right along a row
// and back give the same as the walk.
TEST(XLSRead, RowsWithOverlappingRecords) {
    auto le16 = [](std::vector<uint8_t>& out, unsigned value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    // RK integers: a RK record for one column, a MULRK for several.
    auto rk = [&](uint16_t row, uint16_t first, std::vector<int> values) {
        std::vector<uint8_t> data;
        le16(data, row);
        le16(data, first);
        for (int value : values) {
            le16(data, 0);
            // Shifting left by two makes room for the flag bits, and 2 marks the value as an
            // integer: 13 becomes 13 * 4 + 2 = 54. The two halves are then written low half first.
            const uint32_t rkValue = static_cast<uint32_t>(value) << 2 | 2;
            le16(data, rkValue & 0xFFFF);
            le16(data, rkValue >> 16);
        }
        if (values.size() == 1)
            return Record(0x027E, data);
        // A MULRK ends with its last column: four values starting at column 1 give 1 + 4 - 1 = 4.
        // A RK record has no such field, so it returns before this.
        le16(data, first + values.size() - 1);
        return Record(0x00BD, data);
    };
    // In row 1, column 3 is 13 and not 23, because the single record precedes the one for columns
    // 1 to 4; column 2 is 22 and not 32 for the same reason. Column 0 comes last in the stream but
    // is still found. Records 0x0208 and 0x0225 are not cells: their zero bytes, read as a row and
    // column, would name cell (0, 0), which must stay a miss.
    std::vector<uint8_t> bytes = Record(0x0209, {0, 5, 0x10, 0, 0, 0});
    for (const auto& part :
         {Record(0x020B, std::vector<uint8_t>(12, 0)), rk(1, 3, {13}), rk(1, 1, {21, 22, 23, 24}),
          rk(1, 2, {32}), rk(1, 0, {40}), Record(0x0208, std::vector<uint8_t>(16, 0)),
          rk(2, 1, {51}), rk(2, 3, {63, 64}), Record(0x0225, {0, 0, 0, 0}), rk(2, 6, {76}),
          rk(3, 2, {82}), rk(3, 2, {92}), Record(0x000A, {})})
        bytes.insert(bytes.end(), part.begin(), part.end());
    // Pairs are row, then column, the reverse of Outcome's order. The sequence moves right, jumps
    // back, repeats a cell and asks for gaps, so that a position kept within a row is tried in
    // each direction.
    const std::vector<std::pair<int, int>> lookups = {
        {1, 3}, {1, 4}, {1, 2}, {1, 0}, {1, 1}, {1, 5}, {2, 1}, {2, 3}, {2, 4},
        {2, 5}, {2, 6}, {2, 3}, {2, 2}, {2, 7}, {3, 2}, {3, 2}, {3, 3}, {0, 0}};
    // Entry i answers lookups[i]. The loop runs by the size of lookups, so both lists must grow
    // together.
    const std::vector<std::string> expected = {"n:13", "n:24", "n:22", "n:40", "n:21", "-",
                                               "n:51", "n:63", "n:64", "-",    "n:76", "n:63",
                                               "-",    "-",    "n:82", "n:82", "-",    "-"};
    for (bool useIndex : {true, false}) {
        SCOPED_TRACE(useIndex ? "index" : "walk");
        // Each mode gets a fresh reader, but all lookups of a mode share it, so what one lookup
        // leaves behind is there for the next.
        TXLSRead reader;
        reader.UseIndex = useIndex;
        reader.OpenMemory(bytes.data(), bytes.size());
        for (size_t i = 0; i < lookups.size(); ++i)
            EXPECT_EQ(expected[i], Outcome(reader, 0, lookups[i].second, lookups[i].first))
                << "row " << lookups[i].first << " col " << lookups[i].second;
    }
}

// Rows in order up to a record for an earlier row near the end: lookups that
// find their cell before that record is reached, and ones that do not, give
// what the walk gives.
TEST(XLSRead, ALateRecordForAnEarlierRow) {
    auto rk = [](uint16_t row, uint16_t col, int value) {
        const uint32_t rkValue = static_cast<uint32_t>(value) << 2 | 2;
        return Record(0x027E,
                      {static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8),
                       static_cast<uint8_t>(col), 0, 0, 0, static_cast<uint8_t>(rkValue),
                       static_cast<uint8_t>(rkValue >> 8), static_cast<uint8_t>(rkValue >> 16),
                       static_cast<uint8_t>(rkValue >> 24)});
    };
    // After row 3 the stream returns to row 1 twice: column 1 as 13, a cell not seen before, and
    // column 0 as 14, which repeats the earlier 11. So (1, 1) exists only in the late part, while
    // (1, 0) must stay 11.
    std::vector<uint8_t> bytes = Record(0x0209, {0, 5, 0x10, 0, 0, 0});
    for (const auto& part :
         {Record(0x020B, std::vector<uint8_t>(12, 0)), rk(0, 0, 1), rk(1, 0, 11), rk(1, 2, 12),
          rk(2, 0, 21), rk(3, 1, 31), rk(1, 1, 13), rk(1, 0, 14), rk(4, 0, 41), Record(0x000A, {})})
        bytes.insert(bytes.end(), part.begin(), part.end());
    // Row, column, and what the lookup gives, in the order asked.
    const std::vector<std::tuple<int, int, std::string>> lookups = {
        {0, 0, "n:1"},  {1, 0, "n:11"}, {1, 2, "n:12"}, {1, 1, "n:13"}, {2, 0, "n:21"},
        {1, 0, "n:11"}, {3, 1, "n:31"}, {4, 0, "n:41"}, {1, 3, "-"},    {5, 0, "-"}};
    for (bool useIndex : {true, false}) {
        SCOPED_TRACE(useIndex ? "index" : "walk");
        TXLSRead reader;
        reader.UseIndex = useIndex;
        reader.OpenMemory(bytes.data(), bytes.size());
        // The first three lookups can be answered before the late records; (1, 1) cannot. Asking
        // for (1, 0) again afterwards checks that reading the late 14 has not replaced 11.
        for (const auto& [row, col, expected] : lookups)
            EXPECT_EQ(expected, Outcome(reader, 0, col, row)) << "row " << row << " col " << col;
    }
    // A miss asked before any hit reads every record first.
    TXLSRead reader;
    reader.OpenMemory(bytes.data(), bytes.size());
    EXPECT_EQ("-", Outcome(reader, 0, 5, 0));
    EXPECT_EQ("n:13", Outcome(reader, 0, 1, 1));
    EXPECT_EQ("n:41", Outcome(reader, 0, 0, 4));
}

// A LABEL or RSTRING whose characters the record does not hold goes on in the
// CONTINUE records after it (BIFF5 text: no option byte); without them the
// record is too short. The cell after it is found either way.
TEST(XLSRead, TextGoesOnInContinueRecords) {
    auto workbook = [](uint16_t id, const std::vector<std::vector<uint8_t>>& after) {
        // A BIFF4 worksheet stream: BOF, INDEX, a text cell of 4 characters
        // with two of them in its record, `after`, a number, EOF.
        std::vector<uint8_t> bytes = Record(0x0409, {0, 0, 0x10, 0, 0, 0});
        std::vector<std::vector<uint8_t>> parts = {Record(0x020B, std::vector<uint8_t>(12, 0)),
                                                   Record(id, {0, 0, 0, 0, 15, 0, 4, 0, 'a', 'b'})};
        parts.insert(parts.end(), after.begin(), after.end());
        parts.push_back(Record(0x0203, {1, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0x29, 0x40}));
        parts.push_back(Record(0x000A, {}));
        for (const auto& part : parts)
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    const std::string tooShort = "!Record 0x0204 at offset 26 is too short";
    struct TCase {
        uint16_t Id;
        std::vector<std::vector<uint8_t>> After;
        std::string Expected;
    };
    const TCase cases[] = {
        {0x0204, {Record(0x003C, {'c', 'd'})}, "t:abcd"},
        {0x0204, {Record(0x003C, {'c'}), Record(0x003C, {'d'})}, "t:abcd"},
        {0x00D6, {Record(0x003C, {'c', 'd'})}, "t:abcd"},
        {0x0204, {}, tooShort},
        {0x0204, {Record(0x003C, {'c'})}, tooShort},
        // Another record between: the text does not go on.
        {0x0204, {Record(0x0201, {0, 0, 0, 0, 15, 0}), Record(0x003C, {'c', 'd'})}, tooShort},
    };
    for (const TCase& c : cases) {
        const std::vector<uint8_t> bytes = workbook(c.Id, c.After);
        for (bool useIndex : {true, false}) {
            SCOPED_TRACE(c.Expected + (useIndex ? " index" : " walk"));
            TXLSRead reader;
            reader.UseIndex = useIndex;
            reader.OpenMemory(bytes.data(), bytes.size());
            EXPECT_EQ(c.Expected, Outcome(reader, 0, 0, 0));
            EXPECT_EQ("n:12.5", Outcome(reader, 0, 0, 1));
        }
    }
}

// A string result whose text the STRING and CONTINUE records do not hold
// fails; an empty one is the empty string.
TEST(XLSRead, ShortStringResults) {
    auto workbook = [](const std::vector<uint8_t>& after) {
        // A BIFF5 worksheet stream: BOF, INDEX, the formula, `after`, EOF.
        std::vector<uint8_t> formula = {0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // The result field's first byte 0 and last two bytes FF FF mark a string result, whose
        // text follows in a STRING record. The data grows to 14 + 8 = 22 bytes, so BOF, INDEX and
        // formula take 10 + 16 + 26 = 52 bytes, the offset in the expected messages.
        formula.resize(formula.size() + 8, 0);
        std::vector<uint8_t> bytes = Record(0x0409, {0, 0, 0x10, 0, 0, 0});
        for (const auto& part : {Record(0x020B, std::vector<uint8_t>(12, 0)),
                                 Record(0x0406, formula), after, Record(0x000A, {})})
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    struct TCase {
        std::vector<uint8_t> After;
        const char* Expected;
    };
    // A STRING record starts with a two-byte character count. A count of 4 with two characters
    // fails unless a CONTINUE brings the other two, and a single byte cannot even hold the count.
    // Both failures name the STRING record.
    const TCase cases[] = {
        {Record(0x0207, {0, 0}), "t:"},
        {Record(0x0207, {3, 0, 'a', 'b', 'c'}), "t:abc"},
        // BIFF5 text goes on in a CONTINUE record without an option byte.
        {[] {
             auto r = Record(0x0207, {4, 0, 'a', 'b'});
             auto c = Record(0x003C, {'c', 'd'});
             r.insert(r.end(), c.begin(), c.end());
             return r;
         }(),
         "t:abcd"},
        {Record(0x0207, {4, 0, 'a', 'b'}), "!Record 0x0207 at offset 52 is too short"},
        {Record(0x0207, {1}), "!Record 0x0207 at offset 52 is too short"},
    };
    for (const TCase& c : cases) {
        const std::vector<uint8_t> bytes = workbook(c.After);
        for (bool useIndex : {true, false}) {
            TXLSRead reader;
            reader.UseIndex = useIndex;
            reader.OpenMemory(bytes.data(), bytes.size());
            EXPECT_EQ(c.Expected, Outcome(reader, 0, 0, 0));
        }
    }
}

} // namespace
