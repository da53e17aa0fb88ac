// Every committed fixture, opened and looked up in order, with and without
// the index. The fixtures are made by make-fixtures.py, which says how each
// one is built.
#include "xlstestutil.h"

#include <gtest/gtest.h>

namespace {

// One cell to ask for, column before row, and the outcome in short form: "n:" and a number, "t:"
// and a text, "!" and an error message, or "-" for no value. An empty text is "t:", which is not
// the same as "-".
struct TLookup {
    int Sheet, Col, Row;
    std::string Expected;
};

// Since the lookups share one reader, their order is part of the test: an earlier lookup may
// change what a later one finds. The levels used here are 1 to 3 for bare streams of BIFF2 to
// BIFF4, 4 for bare BIFF5, and 5 and 6 for BIFF5 and BIFF8 in a compound file.
struct TFixture {
    std::string File;
    int Level;                    // expected after Open; 0 when Open fails
    std::string OpenError;        // when Open fails
    std::vector<TLookup> Lookups; // done in this order on one reader
};

// Adds whole copies, so the result can be longer than `length` and callers cut it: "more latin "
// for 3000 gives 273 copies, or 3003 bytes. `base` must not be empty, or the loop would not end.
std::string Repeat(const std::string& base, size_t length) {
    std::string out;
    while (out.size() < length)
        out += base;
    return out;
}

// The first `units` UTF-16 units of `base` repeated, as UTF-8 (the fixture's
// bases are all in the Basic Multilingual Plane).
std::string RepeatUnits(const std::u32string& base, size_t units) {
    // Each character of the Basic Multilingual Plane is one UTF-16 unit, so the loop counts units
    // while the output takes one to three bytes for each. U+0436 becomes D0 B6 and U+65E5 becomes
    // E6 97 A5. An empty `base` would divide by zero.
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        const char32_t c = base[i % base.size()];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<TFixture> Fixtures() {
    std::vector<TFixture> f;
    f.push_back({"hand-cells8.xls",
                 6,
                 "",
                 {{1, 0, 0, "-"}, // the record right after the BOF
                  {1, 0, 1, "n:12.5"},
                  {1, 1, 1, "n:12.5"},
                  {1, 2, 1, "n:1"},
                  {1, 3, 1, "n:0.01"},
                  {1, 4, 1, "n:1250"},
                  {1, 5, 1, "n:-1"},
                  {1, 0, 2, "n:77"},
                  {1, 1, 2, "-"},
                  {1, 2, 2, "n:10"},
                  {1, 4, 2, "n:30"},
                  {1, 5, 2, "n:40"},
                  {1, 6, 2, "-"},
                  {1, 0, 3, "t:Payment"},
                  {1, 1, 3, "t:Grüße"},
                  {1, 2, 3, "t:日本語"},
                  {1, 3, 3, "t:Label é"},
                  {1, 4, 3, "t:Wide ж"},
                  {1, 5, 3, "t:Rich"},
                  {1, 6, 3, "!List index out of bounds (99)"},
                  {1, 0, 4, "n:3.75"},
                  {1, 1, 4, "t:Payment"},
                  {1, 2, 4, "t:"},
                  {1, 3, 4, "n:7"},
                  {1, 4, 4, "t:TRUE"},
                  {1, 5, 4, "t:FALSE"},
                  {1, 6, 4, "t:#N/A"},
                  {1, 7, 4, "t:#VALUE!"},
                  {1, 8, 4, "t:#???"},
                  {1, 9, 4, "t:"},
                  {1, 10, 4, "n:1.5"},
                  {1, 11, 4, "n:2.5"},
                  {1, 0, 5, "-"},
                  {1, 2, 5, "-"},
                  {1, 4, 5, "-"},
                  {1, 5, 5, "-"},
                  {1, 0, 6, "n:39448"},
                  {1, 0, 7, "-"},
                  {1, -1, 1, "-"},
                  {1, 0, -1, "-"},
                  {0, 0, 0, "-"},
                  {2, 0, 0, "t:third sheet"},
                  {3, 0, 0, "!Can not find the sheet"},
                  {-1, 0, 0, "!Can not find the sheet"}}});

    std::vector<TLookup> indexed;
    for (int sheet = 0; sheet < 2; ++sheet) {
        for (int row : {0, 1, 7, 10, 31, 32, 39, 40, 49, 50, 63, 64, 99, 100, 65535, 70000}) {
            const bool present = row < 100 && !(row >= 40 && row < 50);
            for (int col = 0; col < 6; ++col) {
                std::string expected = "-";
                if (present && col == 0)
                    expected = "n:" + std::to_string(row * 1.5);
                else if (present && col == 1)
                    expected = "t:s" + std::to_string(row % 5);
                else if (present && row == 7 && col >= 2 && col <= 4)
                    expected = "n:" + std::to_string(700 + col - 2);
                else if (present && row == 10 && col == 3)
                    expected = "n:100";
                else if (present && row != 7 && row != 10 && col == 2)
                    expected = "n:" + std::to_string(-row);
                else if (present && row != 7 && col == 3)
                    expected = "n:" + std::to_string(row * 10);
                indexed.push_back({sheet, col, row, expected});
            }
        }
    }
    f.push_back({"hand-indexed8.xls", 6, "", indexed});

    f.push_back({"hand-dbcell-missing.xls",
                 6,
                 "",
                 {{0, 0, 5, "n:7.5"},
                  {0, 1, 31, "t:s1"},
                  {0, 0, 40, "n:60"},
                  {0, 0, 69, "n:103.5"},
                  {0, 0, 70, "-"}}});
    f.push_back({"hand-row-missing.xls",
                 6,
                 "",
                 {{0, 0, 5, "n:7.5"},
                  {0, 0, 40, "n:60"},
                  {0, 0, 64, "n:96"},
                  {0, 9, 20, "-"},
                  {0, 0, 70, "-"}}});
    f.push_back({"hand-onesheet.xls",
                 6,
                 "",
                 {{0, 0, 0, "n:1"}, {0, 1, 0, "t:only"}, {1, 0, 0, "!Can not find the sheet"}}});
    f.push_back({"hand-nodata.xls", 6, "", {{0, 0, 0, "!File has no data"}}});
    // Without an SST the sheet is read with an empty table.
    f.push_back(
        {"hand-nosst.xls", 6, "", {{0, 0, 0, "n:1"}, {0, 1, 0, "!List index out of bounds (0)"}}});

    const char* sst[] = {"Alpha", "abcdefgh", "xyΩω", "Прab", "日本語です", "end", "next",
                         "Rich",  "Phon",     "Ωx",   "Σ",    "p4",         "Ψ",   "Ünï©ø∂"};
    std::vector<TLookup> sstLookups;
    for (int i = 0; i < 14; ++i)
        sstLookups.push_back({0, 0, i, std::string("t:") + sst[i]});
    f.push_back({"hand-sst.xls", 6, "", sstLookups});
    f.push_back({"sst-leftover.xls", 6, "", {{0, 0, 0, "!CONTINUE record missing"}}});
    f.push_back({"sst-overflow4.xls", 6, "", {{0, 0, 1, "!SST Buffer owerflow (4)"}}});
    f.push_back({"sst-overflow2.xls", 6, "", {{0, 0, 1, "!SST Buffer owerflow (2)"}}});
    f.push_back({"sst-continue-missing.xls", 6, "", {{0, 0, 1, "!CONTINUE record missing"}}});
    f.push_back({"sst-unknown.xls", 6, "", {{0, 0, 0, "!Unknown string [05] in SST"}}});
    f.push_back({"sst-unhandled.xls", 6, "", {{0, 0, 0, "!Unhandled string in SST [02]"}}});

    const std::vector<TLookup> book5 = {{0, 0, 0, "t:café €"},
                                        {0, 1, 0, "n:2.25"},
                                        {0, 0, 1, "n:12.34"},
                                        {0, 1, 1, "t:rich five"},
                                        {0, 0, 2, "t:from STRING"},
                                        {0, 1, 2, "t:TRUE"},
                                        {0, 2, 0, "n:0.5"},
                                        {0, 2, 40, "n:40.5"},
                                        {0, 2, 74, "n:74.5"},
                                        {0, 2, 75, "-"},
                                        {0, 2, 3, "-"},
                                        {1, 3, 3, "t:second sheet"},
                                        {2, 0, 0, "!Can not find the sheet"}};
    f.push_back({"hand-book5.xls", 5, "", book5});
    f.push_back({"bare-biff5.xls", 4, "", book5});
    f.push_back({"hand-both.xls", 6, "", {{0, 0, 0, "t:from Workbook"}}});
    f.push_back({"hand-mini.xls", 6, "", {{0, 0, 0, "t:from Workbook"}}});
    // Stream names compare without regard to case: "WORKBOOK" is the
    // workbook stream.
    f.push_back({"hand-wrongnames.xls", 6, "", {{0, 0, 0, "t:from Workbook"}}});
    f.push_back(
        {"hand-v4.xls",
         6,
         "",
         {{0, 0, 149, "n:223.5"}, {0, 2, 7, "n:700"}, {0, 1, 120, "t:s0"}, {0, 0, 150, "-"}}});

    // Worksheet files: the first lookup reads past the 11 records after the
    // BOF, later ones past the BOF and the 10 after it.
    const std::vector<TLookup> biff2 = {{0, 0, 0, "-"},      {0, 0, 0, "n:1"},  {0, 0, 1, "n:2.5"},
                                        {0, 1, 1, "t:Café"}, {0, 2, 1, "n:-3"}, {0, 3, 1, "n:4.5"},
                                        {0, 0, 2, "-"},      {0, 1, 2, "-"},    {5, 0, 0, "n:1"}};
    f.push_back({"bare-biff2.xls", 1, "", biff2});
    f.push_back({"bare-0809-len4.xls", 1, "", biff2});
    f.push_back({"bare-biff3.xls",
                 2,
                 "",
                 {{0, 0, 0, "n:3"},
                  {0, 0, 0, "n:3"},
                  {0, 1, 0, "t:three"},
                  {0, 2, 0, "t:str3"},
                  {0, 3, 0, "n:33"}}});
    const std::vector<TLookup> biff4 = {{0, 0, 0, "t:FALSE"},
                                        {0, 1, 0, "n:4"},
                                        {0, 2, 0, "!List index out of bounds (0)"},
                                        {0, 3, 0, "t:four € "},
                                        {0, 9, 9, "-"}};
    f.push_back({"bare-biff4.xls", 3, "", biff4});
    f.push_back({"bare-0809-len6.xls", 3, "", biff4});
    // A bare BIFF8 stream passes for BIFF4: the globals' EOF ends every scan.
    f.push_back({"bare-biff8.xls", 3, "", {{0, 0, 0, "-"}, {0, 1, 1, "-"}}});

    for (const char* name :
         {"bad-empty.xls", "bad-text.xls", "bad-short.xls", "bad-0109.xls", "bad-0208.xls"})
        f.push_back({name, 0, "File is not a Excel file", {}});

    const std::vector<TLookup> npm = {
        {0, 0, 0, "t:Date"},    {0, 6, 0, "t:Name"}, {0, 0, 1, "n:39448.5"},
        {0, 1, 1, "t:Payment"}, {0, 4, 1, "n:250"},  {0, 6, 1, "t:Ann Smith"},
        {0, 7, 1, "n:3"},       {0, 8, 1, "-"},      {0, 4, 2, "n:12.5"},
        {0, 7, 2, "t:str"},     {0, 0, 3, "-"},      {1, 0, 0, "t:second"},
        {1, 1, 0, "n:2"}};
    auto withDesc = [&](const std::string& desc) {
        std::vector<TLookup> l = npm;
        l.push_back({0, 2, 2, "t:" + desc});
        return l;
    };
    f.push_back({"npm-biff8.xls", 6, "", withDesc("café €")});
    // The writer itself puts "_" for what BIFF5 text cannot hold.
    f.push_back({"npm-biff5.xls", 5, "", withDesc("caf_ _")});
    f.push_back({"npm-biff5-bare.xls", 4, "", withDesc("caf_ _")});
    // BIFF2's own cell records (ids 0x0001 to 0x0005) are not read.
    f.push_back({"npm-biff2.xls", 1, "", {{0, 0, 0, "-"}, {0, 0, 1, "-"}, {0, 1, 1, "-"}}});

    // This writer's DBCELL row offsets do not lead to the rows' cells; the
    // cells are found all the same.
    const std::vector<TLookup> gnumeric = {
        {0, 0, 0, "t:Date"},  {0, 6, 0, "t:Name"},   {0, 0, 1, "n:39449"},  {0, 1, 1, "t:Payment"},
        {0, 0, 2, "n:39450"}, {0, 0, 10, "n:39458"}, {0, 0, 32, "n:39452"}, {0, 0, 60, "-"}};
    f.push_back({"gnumeric-biff8.xls", 6, "", gnumeric});
    f.push_back({"gnumeric-biff7.xls", 5, "", gnumeric});

    // Workbooks as other writers make them.
    f.push_back({"real-formulas.xls",
                 6,
                 "",
                 {{0, 0, 0, "t:after SHRFMLA"},
                  {0, 0, 1, "t:after ARRAY"},
                  {0, 0, 2, "t:after TABLE"},
                  {0, 0, 3, "n:31"},
                  {0, 0, 5, "t:" + std::string(8221, 'x') + RepeatUnits(U"ж", 1779)},
                  {0, 0, 6, "t:" + RepeatUnits(U"Ω", 4110) + std::string(20, 'y')},
                  {0, 1, 6, "n:61"}}});
    f.push_back({"real-formulas-more.xls",
                 6,
                 "",
                 {{0, 0, 0, "t:after all three"}, {0, 0, 1, "t:"}, {0, 1, 1, "n:11"}}});
    f.push_back({"real-book8.xls", 6, "", {{0, 0, 0, "t:BIFF8 in Book"}, {0, 1, 0, "n:2.5"}}});
    f.push_back({"real-book-upper.xls", 5, "", {{0, 0, 0, "t:BIFF5 in BOOK"}}});
    // Sheet 0: rows past the INDEX's last row; 1: no DBCELL; 2: no ROW; 3:
    // DBCELL offsets that lead before the stream and into the cells.
    std::vector<TLookup> misled;
    for (int sheet = 0; sheet < 4; ++sheet)
        for (int row : {0, 31, 32, 39, 40, 64, 69, 70}) {
            const bool present = row < 70;
            misled.push_back({sheet, 0, row, present ? "n:" + std::to_string(row * 1.5) : "-"});
            misled.push_back({sheet, 1, row, present ? "t:s" + std::to_string(row % 5) : "-"});
            misled.push_back({sheet, 4, row, "-"});
        }
    f.push_back({"real-index.xls", 6, "", misled});

    f.push_back({"xlwt-basic.xls",
                 6,
                 "",
                 {{0, 0, 0, "t:Date"},
                  {0, 0, 1, "n:39448.5"},
                  {0, 0, 2, "n:39449.354166666664"},
                  {0, 2, 3, "t:Café crème €"},
                  {0, 5, 3, "t:Øst"},
                  {0, 6, 3, "t:Zoë Quinn"},
                  {0, 2, 4, "t:Привет 日本"},
                  {0, 3, 4, "n:-1"},
                  {0, 4, 4, "n:1000000000"},
                  {0, 0, 6, "n:0.1"},
                  {0, 1, 6, "n:-123456789.25"},
                  {0, 2, 6, "n:1099511627776"},
                  {0, 3, 6, "t:line\nbreak\ttab \\ slash"},
                  {0, 4, 6, "-"}, // a boolean constant
                  {0, 5, 6, "t:"},
                  {0, 0, 5, "-"},
                  {1, 0, 0, "t:second sheet"},
                  {1, 3, 2, "n:42"}}});
    // LABELs whose text goes on in CONTINUE records are read whole, and the
    // cells after them are still found.
    const std::string longDescription =
        Repeat("long description 5 ", 150 * 19).substr(0, 150 * 19 - 1);
    f.push_back({"gnumeric-longlabel7.xls",
                 5,
                 "",
                 {{0, 2, 5, "t:" + longDescription},
                  {0, 3, 5, "t:Name 5"},
                  {0, 2, 6, "t:long description 6"},
                  {0, 3, 39, "t:Name 39"},
                  {0, 2, 4, "t:long description 4"}}});
    f.push_back({"hand-longlabel5.xls",
                 5,
                 "",
                 {{0, 0, 0, "t:" + RepeatUnits(U"é", 2072) + RepeatUnits(U"€", 600) + "zzzzzzz"},
                  {0, 0, 1, "t:short one"},
                  {0, 0, 2, "n:2"}}});
    f.push_back({"hand-longlabel8.xls",
                 6,
                 "",
                 {{0, 0, 0, "t:" + std::string(8215, 'a') + RepeatUnits(U"ж", 100)},
                  {0, 1, 0, "n:1.5"},
                  {0, 0, 1, "t:" + RepeatUnits(U"Ω", 4107) + std::string(8223, 'y') + "жжжжж"},
                  {0, 0, 2, "t:after the labels"},
                  {0, 2, 3, "n:3.25"}}});
    f.push_back({"xlwt-bigsst.xls",
                 6,
                 "",
                 {{0, 0, 0, "t:" + Repeat("latin-", 9000).substr(0, 9000)},
                  {0, 0, 1, "t:" + RepeatUnits(U"Ünïcødé-ж-", 5000)},
                  {0, 0, 2, "t:" + Repeat("more latin ", 3000).substr(0, 3000)},
                  {0, 0, 3, "t:" + RepeatUnits(U"日本語テキスト", 6000)},
                  {0, 1, 0, "t:short 0"},
                  {0, 1, 29, "t:short 29"}}});
    return f;
}

// The parameter goes to UseIndex, so each fixture has to give the same outcomes with the index and
// without it.
class FixtureTest : public ::testing::TestWithParam<bool> {};

TEST_P(FixtureTest, LookupsGiveTheirValues) {
    for (const TFixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.File);
        // A new reader for each fixture keeps the position left by one file's lookups from
        // affecting the next. UseIndex and FileName are set before Open.
        TXLSRead reader;
        reader.UseIndex = GetParam();
        reader.FileName = FixturePath(fixture.File);
        if (!fixture.OpenError.empty()) {
            try {
                reader.Open();
                // Reached only when Open returns normally. It records the failure and lets the
                // IsOpen check below still run.
                ADD_FAILURE() << "Open did not fail";
            } catch (const std::exception& e) {
                EXPECT_EQ(fixture.OpenError, e.what());
            }
            // A failed Open must also leave the reader closed, which is why this branch skips
            // Close.
            EXPECT_FALSE(reader.IsOpen());
            continue;
        }
        // A fatal check: if Open throws here, the test function returns and the fixtures after
        // this one are not tried. The checks on single lookups are not fatal, so one run reports
        // every wrong cell.
        ASSERT_NO_THROW(reader.Open());
        EXPECT_EQ(fixture.Level, reader.FormatLevel());
        // The limit depends on the expected level, not on the file's contents: a bare BIFF8
        // stream, at level 3, still has 2080.
        EXPECT_EQ(fixture.Level == 6 ? 8224 : 2080, reader.MaxRecordSize());
        for (const TLookup& l : fixture.Lookups) {
            const std::string actual = Outcome(reader, l.Sheet, l.Col, l.Row);
            // Some expected texts run to thousands of characters, so the message shows only the
            // first 200 bytes of each side.
            EXPECT_TRUE(SameOutcome(l.Expected, actual))
                << "sheet " << l.Sheet << " col " << l.Col << " row " << l.Row << "\n  expected "
                << l.Expected.substr(0, 200) << "\n  actual   " << actual.substr(0, 200);
        }
        reader.Close();
    }
}

// Runs the whole list twice and names the runs by a word instead of a number. GoogleTest requires
// these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(IndexAndWalk, FixtureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Indexed" : "Walked";
                         });

} // namespace
