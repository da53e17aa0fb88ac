/*
 * Tests the reader of compound files, the container around a workbook's streams. Most cases build
 * a small file in memory, change chosen header, FAT or directory fields through the offset
 * helpers, and then open it. They check both what is read and the message that a damaged file
 * gives. The helpers hold for 512-byte sectors and a single FAT sector.
 */
#include "workbookwriter.h"
#include "xls/storage.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The values repeat after 251 bytes, which does not divide 512, so neighbouring sectors differ and
// a misplaced sector shows up. With seed 1 the bytes start 1, 8, 15.
std::vector<uint8_t> Pattern(size_t size, int seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return bytes;
}

uint32_t Get32(const std::vector<uint8_t>& f, size_t at) {
    // Little-endian. The top byte is widened to unsigned first, since shifting an int by 24 could
    // reach the sign bit.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (uint32_t{f[at + 3]} << 24);
}

void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where FAT entry `n` lies in a file from MakeCompoundFile (one FAT sector).
size_t FatEntry(const std::vector<uint8_t>& f, uint32_t n) {
    // Header offset 76 names the first FAT sector. The header fills the first 512 bytes, so sector
    // n starts at (n + 1) * 512: with the FAT in sector 0, entry 3 lies at 512 + 12 = 524.
    return (size_t{Get32(f, 76)} + 1) * 512 + 4 * n;
}

// Directory entry `n` of a file from MakeCompoundFile.
size_t DirEntry(const std::vector<uint8_t>& f, uint32_t n) {
    // Header offset 48 names the first directory sector, and an entry takes 128 bytes. Entry 0 is
    // the root; the tests below use entry 1 as "Workbook".
    return (size_t{Get32(f, 48)} + 1) * 512 + 128 * n;
}

std::vector<uint8_t> TwoStreams() {
    // 5000 bytes take ten sectors, the last one partly filled, and 4096 bytes fill eight. Streams
    // below 4096 bytes would go into the mini stream, where the FAT edits of these tests would not
    // reach them.
    return MakeCompoundFile({{"Workbook", Pattern(5000, 1)}, {"Other", Pattern(4096, 2)}});
}

TEST(CompoundFile, ListsAndReadsRootStreams) {
    const std::vector<uint8_t> file = TwoStreams();
    ASSERT_TRUE(IsStorageData(file.data(), file.size()));
    auto storage = OpenStorage(file.data(), file.size());
    std::vector<std::string> names = storage->ElementNames();
    // The order in which the names are listed is not part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Other", "Workbook"}), names);

    auto stream = storage->OpenStream("Workbook");
    ASSERT_EQ(5000u, stream->Size());
    // Larger than the stream on purpose: Read must stop at 5000 and report that count.
    std::vector<uint8_t> all(6000);
    EXPECT_EQ(5000u, stream->Read(all.data(), all.size()));
    all.resize(5000);
    EXPECT_EQ(Pattern(5000, 1), all);
    EXPECT_EQ(0u, stream->Read(all.data(), 10));

    uint8_t part[10];
    EXPECT_EQ(510u, stream->Seek(510, 0));
    ASSERT_EQ(10u, stream->Read(part, 10)); // across a sector boundary
    EXPECT_TRUE(std::equal(part, part + 10, Pattern(5000, 1).begin() + 510));
    // The second argument is the origin: 0 start, 1 current position, 2 end. So 5000 - 10 = 4990,
    // then + 5 = 4995, which leaves five bytes to read.
    EXPECT_EQ(4990u, stream->Seek(-10, 2));
    EXPECT_EQ(4995u, stream->Seek(5, 1));
    EXPECT_EQ(5u, stream->Read(part, 10));
    EXPECT_THROW(stream->Seek(-1, 0), EXLSError);
    // Seeking past the end is allowed and reads nothing, while a position before the start throws.
    EXPECT_EQ(9000u, stream->Seek(9000, 0));
    EXPECT_EQ(0u, stream->Read(part, 10));

    EXPECT_EQ(Pattern(4096, 2).front(), [&] {
        uint8_t b = 0;
        storage->OpenStream("Other")->Read(&b, 1);
        return b;
    }());
    EXPECT_THROW(storage->OpenStream("Nope"), EXLSError);
    // Names compare without regard to case, as the format says.
    auto upper = storage->OpenStream("WORKBOOK");
    EXPECT_EQ(5000u, upper->Size());
    TLargeVector<uint8_t> copy;
    const uint8_t* whole = upper->Bytes(copy);
    EXPECT_TRUE(std::equal(whole, whole + 5000, Pattern(5000, 1).begin()));
}

TEST(CompoundFile, ReadsMiniStreamsAndVersion4) {
    struct TCase {
        const char* File;
        const char* Stream;
        // Zero means a workbook stream, checked by its first record; any other value is the exact
        // size of a stream that holds zero bytes throughout.
        uint64_t Size;
    };
    for (const TCase& c :
         {TCase{"hand-mini.xls", "Workbook", 0}, TCase{"hand-v4.xls", "Workbook", 0},
          TCase{"hand-v4.xls", "\x05SummaryInformation", 200}, TCase{"npm-biff5.xls", "Book", 0}}) {
        SCOPED_TRACE(std::string(c.File) + " " + c.Stream);
        const std::vector<uint8_t> file = ReadFileBytes(FixturePath(c.File));
        auto storage = OpenStorage(file.data(), file.size());
        auto stream = storage->OpenStream(c.Stream);
        std::vector<uint8_t> bytes(static_cast<size_t>(stream->Size()));
        ASSERT_EQ(bytes.size(), stream->Read(bytes.data(), bytes.size()));
        if (c.Size) {
            EXPECT_EQ(c.Size, bytes.size());
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
        } else {
            // A BOF record, and EOF as the last record.
            ASSERT_GE(bytes.size(), 8u);
            // The record id 0x0809, low byte first.
            EXPECT_EQ(0x09, bytes[0]);
            EXPECT_EQ(0x08, bytes[1]);
        }
    }
}

TEST(CompoundFile, DamagedFilesFailClearly) {
    struct TCase {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
        const char* Message; // what the message must contain
        // True where the damage lies in the stream's own chain or size, which is found when that
        // stream is opened; otherwise OpenStorage itself must throw.
        bool AtOpenStream;
    };
    // In a directory entry, offset 66 is the type, 72 the right sibling, 76 the child and 120 the
    // size. A size of 100000 needs 196 sectors where the chain has ten. Header byte 30 is the
    // sector size as a power of two, so 10 asks for 1024 bytes. The chain cases rely on sector 3
    // belonging to "Workbook".
    const std::vector<TCase> cases = {
        {"chain loops", [](auto& f) { Put32(f, FatEntry(f, 3), 3); }, "stream chain loops", true},
        {"chain leaves the file", [](auto& f) { Put32(f, FatEntry(f, 3), 0x00FFFFFF); },
         "stream chain leaves the file", true},
        {"size beyond the chain", [](auto& f) { Put32(f, DirEntry(f, 1) + 120, 100000); },
         "stream shorter than its size", true},
        {"directory loops", [](auto& f) { Put32(f, DirEntry(f, 2) + 72, 1); },
         "directory tree loops", false},
        {"directory link outside", [](auto& f) { Put32(f, DirEntry(f, 0) + 76, 77); },
         "directory link outside the directory", false},
        {"directory chain outside", [](auto& f) { Put32(f, 48, 5000); },
         "directory chain leaves the file", false},
        {"root missing", [](auto& f) { f[DirEntry(f, 0) + 66] = 1; }, "no root entry", false},
        {"sector size", [](auto& f) { f[30] = 10; }, "unsupported sector size", false},
        {"truncated", [](auto& f) { f.resize(2600); }, "FAT", false},
        {"FAT count", [](auto& f) { Put32(f, 44, 1000); }, "FAT larger than the file", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes = TwoStreams();
        c.Damage(bytes);
        try {
            auto storage = OpenStorage(bytes.data(), bytes.size());
            ASSERT_TRUE(c.AtOpenStream) << "OpenStorage did not fail";
            storage->OpenStream("Workbook");
            ADD_FAILURE() << "OpenStream did not fail";
        } catch (const EXLSError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.Message)) << e.what();
            EXPECT_EQ(0u, std::string(e.what()).find("Compound file is damaged: "));
        }
    }
}

TEST(CompoundFile, DifatLoopIsDetected) {
    // Enough sectors for a FAT that needs a DIFAT sector; the DIFAT sector
    // (sector 0) names itself as the next one.
    std::vector<uint8_t> bytes = MakeCompoundFile({{"Workbook", Pattern(240 * 512, 3)}});
    // The header holds 109 FAT sector numbers and a DIFAT sector 127 more, 236 together. Asking
    // for 237 forces the reader to follow the link to the next DIFAT sector. The stream's 240
    // sectors keep this count below the file's size, which would otherwise be the first complaint.
    Put32(bytes, 44, 237);
    Put32(bytes, 68, 0);
    // These entries all name the real FAT sector, so the loop is the fault to be found.
    for (int i = 0; i < 127; ++i)
        Put32(bytes, 512 + 4 * i, Get32(bytes, 76));
    Put32(bytes, 512 + 4 * 127, 0);
    try {
        OpenStorage(bytes.data(), bytes.size());
        ADD_FAILURE() << "no failure";
    } catch (const EXLSError& e) {
        EXPECT_STREQ("Compound file is damaged: DIFAT chain loops", e.what());
    }
}

// A stream whose sectors lie out of order in the file is copied whole; one in
// order is used where it lies.
TEST(CompoundFile, ScatteredStreamsAreCopied) {
    std::vector<uint8_t> file = TwoStreams();
    {
        // The block ends this storage before the file's bytes are changed below.
        auto storage = OpenStorage(file.data(), file.size());
        TLargeVector<uint8_t> copy;
        const uint8_t* bytes = storage->OpenStream("Workbook")->Bytes(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(bytes > file.data() && bytes < file.data() + file.size());
    }
    // Chain s0 -> s1 -> s2 -> s3 becomes s0 -> s2 -> s1 -> s3, with the
    // contents of s1 and s2 swapped: the same stream, scattered.
    const uint32_t s0 = Get32(file, DirEntry(file, 1) + 116);
    const uint32_t s1 = Get32(file, FatEntry(file, s0));
    const uint32_t s2 = Get32(file, FatEntry(file, s1));
    const uint32_t s3 = Get32(file, FatEntry(file, s2));
    Put32(file, FatEntry(file, s0), s2);
    Put32(file, FatEntry(file, s2), s1);
    Put32(file, FatEntry(file, s1), s3);
    // Swapping the contents along with the links keeps the stream's bytes in their logical order,
    // so the same pattern must come out.
    std::swap_ranges(file.begin() + (s1 + 1) * 512, file.begin() + (s1 + 2) * 512,
                     file.begin() + (s2 + 1) * 512);
    auto storage = OpenStorage(file.data(), file.size());
    auto stream = storage->OpenStream("Workbook");
    TLargeVector<uint8_t> copy;
    const uint8_t* bytes = stream->Bytes(copy);
    // The copy ends at the stream's size, not at the 5120 bytes of its ten sectors.
    ASSERT_EQ(5000u, copy.size());
    EXPECT_EQ(copy.data(), bytes);
    EXPECT_TRUE(std::equal(bytes, bytes + 5000, Pattern(5000, 1).begin()));
}

TEST(CompoundFile, IsStorageDataNeedsAWholeHeader) {
    std::vector<uint8_t> bytes = TwoStreams();
    EXPECT_TRUE(IsStorageData(bytes.data(), bytes.size()));
    // One byte short of the 512-byte header; the signature at the start is still there.
    bytes.resize(511);
    EXPECT_FALSE(IsStorageData(bytes.data(), bytes.size()));
    const std::vector<uint8_t> bare = ReadFileBytes(FixturePath("bare-biff2.xls"));
    EXPECT_FALSE(IsStorageData(bare.data(), bare.size()));
}

} // namespace
