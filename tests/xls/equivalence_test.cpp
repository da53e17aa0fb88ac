// The index must give what a walk from the stream's start gives, for every
// lookup, on sound files and on damaged ones alike.
#include "workbookwriter.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <random>

namespace {

// The fixtures, and the fuzzer's regression inputs in fixtures/fuzz/.
std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    for (const std::string folder : {"", "fuzz/"}) {
        DIR* dir = opendir((std::string(XLS_FIXTURE_DIR) + "/" + folder).c_str());
        if (!dir) {
            // Both are committed; extra-checks.sh seeds the fuzzer from them.
            ADD_FAILURE() << "no fixture folder " << XLS_FIXTURE_DIR << "/" << folder;
            continue;
        }
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.' &&
                (!folder.empty() || (name.size() > 4 && name.substr(name.size() - 4) == ".xls")))
                names.push_back(folder + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string OpenOutcome(TXLSRead& reader, const std::string& path) {
    reader.FileName = path;
    try {
        reader.Open();
        return "open " + std::to_string(reader.FormatLevel());
    } catch (const std::exception& e) {
        return std::string("!") + e.what();
    }
}

// Runs the same lookups in the same order on an indexed and a walking reader;
// `bothOpened` tells whether there was anything to compare.
void ExpectSameAnswers(const std::string& path, const std::vector<int>& rows,
                       const std::vector<int>& cols, int sheets, bool* bothOpened = nullptr) {
    TXLSRead indexed, walked;
    walked.UseIndex = false;
    const std::string opened = OpenOutcome(indexed, path);
    ASSERT_EQ(opened, OpenOutcome(walked, path));
    if (bothOpened)
        *bothOpened = opened[0] != '!';
    if (opened[0] == '!')
        return;
    for (int sheet = 0; sheet < sheets; ++sheet)
        for (int row : rows)
            for (int col : cols)
                ASSERT_EQ(Outcome(walked, sheet, col, row), Outcome(indexed, sheet, col, row))
                    << "sheet " << sheet << " col " << col << " row " << row;
    // A code page change rebuilds the shared strings.
    indexed.SetCodepage(1252);
    walked.SetCodepage(1252);
    for (int row : rows)
        ASSERT_EQ(Outcome(walked, 0, 1, row), Outcome(indexed, 0, 1, row)) << "row " << row;
}

const std::vector<int> kRows = {0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 31, 32, 40, 64, 99, 100, 149};
const std::vector<int> kCols = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

TEST(Equivalence, EveryFixture) {
    // Only the fixtures named bad-* are not workbooks: a reader that refused
    // them all alike would otherwise compare nothing.
    int opened = 0, sound = 0;
    for (const std::string& name : FixtureNames()) {
        SCOPED_TRACE(name);
        const bool bad = name.rfind("bad-", 0) == 0;
        sound += !bad;
        bool bothOpened = false;
        ExpectSameAnswers(FixturePath(name), kRows, kCols, 3, &bothOpened);
        if (bothOpened) {
            EXPECT_FALSE(bad) << "opened";
            ++opened;
        }
    }
    EXPECT_GT(sound, 20);
    EXPECT_EQ(opened, sound);
}

// Damaged copies of the small fixtures: random bytes changed, records cut.
TEST(Equivalence, DamagedFixtures) {
    std::mt19937 random(20240601);
    int tried = 0;
    for (const std::string& name : FixtureNames()) {
        const std::vector<uint8_t> original = ReadFileBytes(FixturePath(name));
        if (original.size() < 8 || original.size() > 20000)
            continue;
        for (int copy = 0; copy < 12; ++copy) {
            std::vector<uint8_t> bytes = original;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                const size_t at = random() % bytes.size();
                switch (random() % 4) {
                case 0:
                    bytes[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    bytes[at] = static_cast<uint8_t>(random() % 2 ? 0xFF : 0x00);
                    break;
                default:
                    if (copy % 3 == 0)
                        bytes.resize(std::max<size_t>(at, 4));
                    break;
                }
                if (bytes.empty())
                    break;
            }
            SCOPED_TRACE(name + " copy " + std::to_string(copy));
            TTempFile file(bytes);
            ExpectSameAnswers(file.Name(), {0, 1, 2, 3, 5, 7, 32, 64}, {0, 1, 2, 3, 4, 6}, 2);
            ++tried;
        }
    }
    EXPECT_GT(tried, 300);
}

// Large generated workbooks, indexed and not, sampled.
TEST(Equivalence, GeneratedWorkbooks) {
    std::mt19937 random(7);
    for (bool indexedSheet : {true, false}) {
        SCOPED_TRACE(indexedSheet ? "indexed" : "unindexed");
        TTempFile file(MakeTransactionsWorkbook(3000, indexedSheet).CompoundFile());
        std::vector<int> rows = {0, 1, 31, 32, 2999, 3000, 65535};
        for (int i = 0; i < 40; ++i)
            rows.push_back(static_cast<int>(random() % 3100));
        ExpectSameAnswers(file.Name(), rows, {0, 1, 3, 4, 6, 7}, 1);
    }
}

// Shared strings asked for out of order: from each checkpoint, from the
// string after the last one read, across CONTINUE records and strings with
// formatting runs or phonetic data, and again after a code page change.
TEST(Equivalence, SharedStringsInAnyOrder) {
    std::vector<int> rows;
    for (int row = 13; row >= 0; --row)
        rows.push_back(row);
    for (int row : {0, 2, 4, 6, 8, 10, 12, 1, 3, 5, 7, 9, 11, 13, 7, 8, 9, 8, 15, 16, 9, 10})
        rows.push_back(row);
    ExpectSameAnswers(FixturePath("hand-sst.xls"), rows, {0}, 1);

    std::mt19937 random(11);
    TTempFile file(MakeTransactionsWorkbook(400, true).CompoundFile());
    rows.clear();
    for (int i = 0; i < 300; ++i)
        rows.push_back(static_cast<int>(random() % 400));
    for (int row = 399; row >= 380; --row)
        rows.push_back(row);
    ExpectSameAnswers(file.Name(), rows, {6, 2, 1}, 1);
}

} // namespace
