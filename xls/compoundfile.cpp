// Our reader of the compound file format (versions 3 and 4): header, DIFAT,
// FAT, mini FAT and mini stream, and the directory tree. File data is never
// trusted: every sector number is checked against the file's real size before
// use, chains and the directory walk stop on loops, and sizes are checked
// before anything is allocated for them.
#include "xls/codepage.h"
#include "xls/lebytes.h"
#include "xls/storage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = kStorageHeaderBytes;
constexpr size_t kHeaderDifatEntries = 109;
// Per the compound file format, 0xFFFFFFFE ends a chain and 0xFFFFFFFF marks
// an absent directory entry.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
// Streams shorter than this live in the mini stream; the format fixes it.
constexpr uint64_t kMiniStreamCutoff = 4096;
constexpr uint64_t kMiniSectorSize = 64;
constexpr size_t kDirEntrySize = 128;

// Entries of any other type are still walked for their links but are not listed among the root's
// elements.
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

[[noreturn]] void Damaged(const std::string& what) {
    throw EXLSError("Compound file is damaged: " + what);
}

// Unlike a bare LoadLE, a read outside the buffer throws here, so callers need not test a result.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    if (!LoadLE(bytes.data(), bytes.size(), offset, value))
        Damaged("structure too short");
    return value;
}

// Directory names are UTF-16; the rest of the reader compares UTF-8 text.
std::string NameToUtf8(const std::vector<uint8_t>& entry) {
    uint16_t lengthBytes = 0;
    LoadLE(entry.data(), entry.size(), 64, lengthBytes);
    // An entry's name field is 64 bytes, so a larger stored length is cut to 32 units and cannot
    // run into the fields behind it. A zero unit also ends the name, whether or not the length
    // counts it.
    const size_t units = std::min<size_t>(lengthBytes / 2, 32);
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        LoadLE(entry.data(), entry.size(), 2 * i, unit);
        if (unit == 0)
            break;
        uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            uint16_t low = 0;
            LoadLE(entry.data(), entry.size(), 2 * (i + 1), low);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra increment steps over the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate still here had no partner; it becomes U+FFFD, as UTF-8 cannot encode it.
        if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendCodePointAsUtf8(out, code);
    }
    return out;
}

// Copies up to `count` bytes at `offset` of the file's bytes; how many.
size_t ReadAt(const uint8_t* data, size_t size, uint64_t offset, void* buffer, size_t count) {
    // This test comes first so that the subtraction below cannot wrap and the offset fits size_t.
    if (offset >= size)
        return 0;
    const size_t n = std::min<size_t>(count, size - static_cast<size_t>(offset));
    std::memcpy(buffer, data + offset, n);
    return n;
}

// One decoded directory entry. Left, Right and Child are indexes into the directory, not sector
// numbers. Start is a FAT sector for the root and for large streams, but a mini FAT index for
// streams below the cutoff.
struct TDirEntry {
    std::string Name;
    uint8_t Type = 0;
    uint32_t Left = kNoEntry;
    uint32_t Right = kNoEntry;
    uint32_t Child = kNoEntry;
    uint32_t Start = kEndOfChain;
    uint64_t Size = 0;
};

// A run of a stream that lies contiguously in the file.
struct TExtent {
    uint64_t StreamPos;
    uint64_t FilePos;
    uint64_t Length;
};

// A read-only view of one stream. The extents must be sorted by StreamPos and follow each other
// without gaps, since Read finds its place by binary search; OpenStream builds them in that order.
class TCompoundStream : public TStorageStream {
public:
    TCompoundStream(const uint8_t* file, size_t fileSize, std::vector<TExtent> extents,
                    uint64_t size)
        : File(file), FileSize(fileSize), Extents(std::move(extents)), SizeBytes(size) {}

    size_t Read(void* buffer, size_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        // One pass copies from one extent at most, so a read across a break in the file takes
        // several. A position at or past the end copies nothing and returns 0. If a pass throws,
        // Position has already moved past the pieces copied before it.
        while (done < count && Position < SizeBytes) {
            // The last extent starting at or before the position holds it.
            auto it = std::upper_bound(
                Extents.begin(), Extents.end(), Position,
                [](uint64_t pos, const TExtent& extent) { return pos < extent.StreamPos; });
            if (it == Extents.begin())
                Damaged("stream map");
            // With extents starting at 0 and 1024, position 1500 makes upper_bound return the end;
            // one step back gives the second extent, 476 bytes into it.
            --it;
            const uint64_t within = Position - it->StreamPos;
            if (within >= it->Length)
                Damaged("stream map");
            // The size of the stream is not needed in this minimum, because OpenStream cuts the
            // last extent off at the stream's end.
            const size_t n =
                static_cast<size_t>(std::min<uint64_t>(count - done, it->Length - within));
            if (ReadAt(File, FileSize, it->FilePos + within, out + done, n) != n)
                Damaged("file is truncated");
            done += n;
            Position += n;
        }
        return done;
    }

    uint64_t Seek(int64_t offset, int origin) override {
        int64_t base = 0;
        if (origin == 1)
            base = static_cast<int64_t>(Position);
        else if (origin == 2)
            base = static_cast<int64_t>(SizeBytes);
        else if (origin != 0)
            throw EXLSError("Invalid seek origin");
        // The upper limit is tested by subtraction, because adding first could overflow int64_t. A
        // position past the stream's end is accepted, and Read then returns 0.
        if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base))
            throw EXLSError("Seek position out of range");
        Position = static_cast<uint64_t>(base + offset);
        return Position;
    }

    uint64_t Size() const override { return SizeBytes; }

    // The result points either into the file's bytes or into the caller's `copy`, so it is valid
    // only as long as both are left alone. An empty stream has no extents and takes the copying
    // path with zero bytes, where the pointer may be null.
    const uint8_t* Bytes(TLargeVector<uint8_t>& copy) override {
        // One extent: the stream lies in the file as it is.
        if (Extents.size() == 1)
            return File + Extents[0].FilePos;
        copy.resize(static_cast<size_t>(SizeBytes));
        // Read works from Position, so it is set to the start for the copy and put back, leaving
        // the caller's place in the stream unchanged.
        const uint64_t was = Position;
        Position = 0;
        const size_t got = Read(copy.data(), copy.size());
        Position = was;
        if (got != copy.size())
            Damaged("stream shorter than its size");
        return copy.data();
    }

private:
    const uint8_t* File;
    size_t FileSize;
    std::vector<TExtent> Extents;
    uint64_t SizeBytes;
    uint64_t Position = 0;
};

// Holds the parsed tables. Fat, Entries and RootChildren are filled by the constructor and not
// changed later; the mini FAT is loaded when a small stream is first opened.
class TCompoundFile : public TStorage {
public:
    TCompoundFile(const uint8_t* data, size_t size);
    std::vector<std::string> ElementNames() const override;
    std::unique_ptr<TStorageStream> OpenStream(const std::string& name) override;

private:
    std::vector<uint8_t> ReadSector(uint32_t sector);
    // Follows a chain through `table`; stops at the end mark or after
    // `maxLength` links. Sector numbers must be below `limit`.
    std::vector<uint32_t> Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit,
                                uint64_t maxLength, const char* what) const;
    std::vector<uint8_t> ReadChain(const std::vector<uint32_t>& chain);
    void LoadMiniFat();
    void AddExtent(std::vector<TExtent>& extents, uint64_t streamPos, uint64_t filePos,
                   uint64_t length) const;

    const uint8_t* File;
    size_t FileSize;
    unsigned SectorShift = 9;
    uint64_t SectorSize = 512;
    uint64_t SectorCount = 0; // sectors that start inside the file
    bool Sizes32 = true;
    uint32_t FirstMiniFatSector = kEndOfChain;
    std::vector<uint32_t> Fat;
    std::vector<uint32_t> MiniFat;
    bool MiniFatLoaded = false;
    std::vector<TDirEntry> Entries;
    // Indexes into Entries, in the order of the tree walk.
    std::vector<uint32_t> RootChildren;
};

} // namespace

TStorageHeader ReadStorageHeader(const uint8_t* data, size_t size, uint64_t fileSize) {
    std::vector<uint8_t> header(kHeaderSize);
    if (ReadAt(data, size, 0, header.data(), header.size()) != header.size())
        Damaged("header too short");
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header.begin()))
        Damaged("bad signature");
    TStorageHeader h;
    uint16_t sectorShift = 0, miniShift = 0;
    LoadLE(header.data(), header.size(), 30, sectorShift);
    LoadLE(header.data(), header.size(), 32, miniShift);
    // Version 3 uses 512-byte sectors, version 4 4096-byte ones.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        Damaged("unsupported sector size");
    h.SectorShift = sectorShift;
    const uint64_t sectorSize = uint64_t{1} << sectorShift;
    h.SectorCount = fileSize >= 1 ? (fileSize - 1) / sectorSize : 0;
    h.FatSectorCount = U32(header, 44);
    h.FirstDirSector = U32(header, 48);
    h.FirstMiniFatSector = U32(header, 60);
    h.FirstDifatSector = U32(header, 68);
    if (h.FatSectorCount > h.SectorCount)
        Damaged("FAT larger than the file");
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
        h.Difat[i] = U32(header, 76 + 4 * i);
    return h;
}

namespace {

TCompoundFile::TCompoundFile(const uint8_t* data, size_t size) : File(data), FileSize(size) {
    const TStorageHeader header = ReadStorageHeader(data, size, size);
    SectorShift = header.SectorShift;
    SectorSize = uint64_t{1} << SectorShift;
    // Version 3 writers may leave garbage in the upper half of stream sizes.
    Sizes32 = SectorShift == 9;
    SectorCount = header.SectorCount;

    const uint32_t fatSectorCount = header.FatSectorCount;
    const uint32_t firstDirSector = header.FirstDirSector;
    FirstMiniFatSector = header.FirstMiniFatSector;
    uint32_t nextDifat = header.FirstDifatSector;

    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatSectorCount; ++i)
        fatSectors.push_back(header.Difat[i]);
    std::vector<bool> seenDifat(static_cast<size_t>(SectorCount), false);
    while (fatSectors.size() < fatSectorCount) {
        if (nextDifat >= SectorCount)
            Damaged("DIFAT chain leaves the file");
        if (seenDifat[nextDifat])
            Damaged("DIFAT chain loops");
        seenDifat[nextDifat] = true;
        const std::vector<uint8_t> sector = ReadSector(nextDifat);
        const size_t perSector = static_cast<size_t>(SectorSize / 4) - 1;
        for (size_t i = 0; i < perSector && fatSectors.size() < fatSectorCount; ++i)
            fatSectors.push_back(U32(sector, 4 * i));
        nextDifat = U32(sector, 4 * perSector);
    }

    Fat.reserve(static_cast<size_t>(fatSectorCount * (SectorSize / 4)));
    for (uint32_t sectorNo : fatSectors) {
        if (sectorNo >= SectorCount)
            Damaged("FAT sector outside the file");
        const std::vector<uint8_t> sector = ReadSector(sectorNo);
        for (size_t i = 0; i < SectorSize / 4; ++i)
            Fat.push_back(U32(sector, 4 * i));
    }

    const std::vector<uint8_t> dir =
        ReadChain(Chain(Fat, firstDirSector, SectorCount, UINT64_MAX, "directory"));
    const size_t entryCount = dir.size() / kDirEntrySize;
    if (entryCount == 0)
        Damaged("empty directory");
    Entries.resize(entryCount);
    std::vector<uint8_t> raw(kDirEntrySize);
    for (size_t i = 0; i < entryCount; ++i) {
        std::copy_n(dir.begin() + static_cast<ptrdiff_t>(i * kDirEntrySize), kDirEntrySize,
                    raw.begin());
        TDirEntry& e = Entries[i];
        e.Name = NameToUtf8(raw);
        e.Type = raw[66];
        e.Left = U32(raw, 68);
        e.Right = U32(raw, 72);
        e.Child = U32(raw, 76);
        e.Start = U32(raw, 116);
        uint64_t size = 0;
        LoadLE(raw.data(), raw.size(), 120, size);
        e.Size = Sizes32 ? (size & 0xFFFFFFFFu) : size;
    }
    if (Entries[0].Type != kTypeRoot)
        Damaged("no root entry");

    // In-order walk of the root's red-black tree; each entry may be met once.
    std::vector<bool> seen(entryCount, false);
    seen[0] = true;
    std::vector<uint32_t> stack;
    uint32_t node = Entries[0].Child;
    while (node != kNoEntry || !stack.empty()) {
        while (node != kNoEntry) {
            if (node >= entryCount)
                Damaged("directory link outside the directory");
            if (seen[node])
                Damaged("directory tree loops");
            seen[node] = true;
            stack.push_back(node);
            node = Entries[node].Left;
        }
        node = stack.back();
        stack.pop_back();
        if (Entries[node].Type == kTypeStream || Entries[node].Type == kTypeStorage)
            RootChildren.push_back(node);
        node = Entries[node].Right;
    }
}

std::vector<uint8_t> TCompoundFile::ReadSector(uint32_t sector) {
    std::vector<uint8_t> bytes(static_cast<size_t>(SectorSize), 0);
    // A short last sector reads as if padded with zeros.
    ReadAt(File, FileSize, (uint64_t{sector} + 1) << SectorShift, bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint32_t> TCompoundFile::Chain(const std::vector<uint32_t>& table, uint32_t start,
                                           uint64_t limit, uint64_t maxLength,
                                           const char* what) const {
    // Limiting by the table as well keeps table[s] in range when the FAT describes fewer sectors
    // than the file has.
    limit = std::min<uint64_t>(limit, table.size());
    std::vector<uint32_t> chain;
    // A chain visits each sector once: the table bounds it.
    chain.reserve(static_cast<size_t>(std::min(limit, maxLength)));
    std::vector<bool> seen(static_cast<size_t>(limit), false);
    // The range and loop checks run before table[s] is read for the next step. With a maxLength of
    // 3, the chain 4, 5, 6, 7 gives 4, 5, 6 and the rest is ignored. A chain that ends early is
    // returned short without an error, so callers that need a length must compare it.
    for (uint32_t s = start; s != kEndOfChain && chain.size() < maxLength; s = table[s]) {
        if (s >= limit)
            Damaged(std::string(what) + " chain leaves the file");
        if (seen[s])
            Damaged(std::string(what) + " chain loops");
        seen[s] = true;
        chain.push_back(s);
    }
    return chain;
}

std::vector<uint8_t> TCompoundFile::ReadChain(const std::vector<uint32_t>& chain) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(chain.size() * SectorSize));
    for (uint32_t s : chain) {
        const std::vector<uint8_t> sector = ReadSector(s);
        bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    return bytes;
}

// A file without a mini FAT has the end mark as its first sector, which leaves the table empty.
// The flag is set last, so a load that throws is tried again at the next call.
void TCompoundFile::LoadMiniFat() {
    if (MiniFatLoaded)
        return;
    const std::vector<uint8_t> bytes =
        ReadChain(Chain(Fat, FirstMiniFatSector, SectorCount, UINT64_MAX, "mini FAT"));
    MiniFat.resize(bytes.size() / 4);
    for (size_t i = 0; i < MiniFat.size(); ++i)
        MiniFat[i] = U32(bytes, 4 * i);
    MiniFatLoaded = true;
}

void TCompoundFile::AddExtent(std::vector<TExtent>& extents, uint64_t streamPos, uint64_t filePos,
                              uint64_t length) const {
    // Stream data must lie wholly inside the file, while ReadSector pads a short last sector. The
    // first test keeps the subtraction from wrapping.
    if (filePos > FileSize || length > FileSize - filePos)
        Damaged("file is truncated");
    if (!extents.empty()) {
        TExtent& last = extents.back();
        // Both positions must continue the last extent. Sectors 5, 6 and 9 of 512 bytes lie at
        // 3072, 3584 and 5120, so the first two join into one run of 1024 bytes and the third
        // starts another.
        if (last.FilePos + last.Length == filePos && last.StreamPos + last.Length == streamPos) {
            last.Length += length;
            return;
        }
    }
    extents.push_back({streamPos, filePos, length});
}

// Storages are named here too, though OpenStream opens only streams.
std::vector<std::string> TCompoundFile::ElementNames() const {
    std::vector<std::string> names;
    for (uint32_t i : RootChildren)
        names.push_back(Entries[i].Name);
    return names;
}

// Takes the first stream in tree order whose name matches, and passes over storages of the same
// name. The whole map is built and checked here, so a broken chain is reported on opening and not
// in the middle of a read.
std::unique_ptr<TStorageStream> TCompoundFile::OpenStream(const std::string& name) {
    const TDirEntry* entry = nullptr;
    for (uint32_t i : RootChildren)
        if (Entries[i].Type == kTypeStream && SameElementName(Entries[i].Name, name)) {
            entry = &Entries[i];
            break;
        }
    if (!entry)
        throw EXLSError("Compound file has no stream \"" + name + "\"");

    const uint64_t size = entry->Size;
    std::vector<TExtent> extents;
    if (size >= kMiniStreamCutoff) {
        // Rounds up to whole sectors: 5000 bytes in 512-byte sectors need 10, and the last extent
        // piece is 5000 - 4608 = 392 bytes.
        const uint64_t needed = (size + SectorSize - 1) / SectorSize;
        const std::vector<uint32_t> chain = Chain(Fat, entry->Start, SectorCount, needed, "stream");
        if (chain.size() < needed)
            Damaged("stream shorter than its size");
        for (uint64_t i = 0; i < needed; ++i) {
            const uint64_t pos = i * SectorSize;
            AddExtent(extents, pos, (uint64_t{chain[i]} + 1) << SectorShift,
                      std::min(SectorSize, size - pos));
        }
    } else if (size > 0) {
        // The mini stream is the root entry's own data. It is found through the FAT whatever its
        // size, while the small streams inside it are chained by the mini FAT.
        const TDirEntry& root = Entries[0];
        const uint64_t rootSectors = (root.Size + SectorSize - 1) / SectorSize;
        const std::vector<uint32_t> rootChain =
            Chain(Fat, root.Start, SectorCount, rootSectors, "mini stream");
        if (rootChain.size() < rootSectors)
            Damaged("mini stream shorter than its size");
        LoadMiniFat();
        const uint64_t miniSectors = (root.Size + kMiniSectorSize - 1) / kMiniSectorSize;
        const uint64_t needed = (size + kMiniSectorSize - 1) / kMiniSectorSize;
        const std::vector<uint32_t> chain =
            Chain(MiniFat, entry->Start, miniSectors, needed, "mini stream");
        if (chain.size() < needed)
            Damaged("stream shorter than its size");
        for (uint64_t i = 0; i < needed; ++i) {
            const uint64_t pos = i * kMiniSectorSize;
            // Maps a mini sector to the file in two steps. With 512-byte sectors, mini sector 10
            // is at 640 in the mini stream, which is byte 128 of its second sector; if that is
            // sector 7, the file position is 8 * 512 + 128 = 4224.
            const uint64_t miniPos = uint64_t{chain[i]} * kMiniSectorSize;
            const uint64_t sector = rootChain[static_cast<size_t>(miniPos >> SectorShift)];
            const uint64_t filePos = ((sector + 1) << SectorShift) + (miniPos & (SectorSize - 1));
            AddExtent(extents, pos, filePos, std::min(kMiniSectorSize, size - pos));
        }
    }
    return std::make_unique<TCompoundStream>(File, FileSize, std::move(extents), size);
}

} // namespace

// Only a to z are folded. Bytes of non-ASCII UTF-8 characters must match exactly, so accented
// letters in different cases are different names.
bool SameElementName(const std::string& a, const std::string& b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

// Needs just 8 bytes, so it also accepts a file cut off within its header, which IsStorageData
// refuses.
bool HasStorageSignature(const uint8_t* data, size_t size) {
    return size >= sizeof(kSignature) &&
           std::equal(std::begin(kSignature), std::end(kSignature), data);
}

bool IsStorageData(const uint8_t* data, size_t size) {
    return size >= kHeaderSize && std::equal(std::begin(kSignature), std::end(kSignature), data);
}

// The header, FAT and directory are parsed before this returns, so damage there throws here;
// faults in the mini FAT or a stream's chain show only in OpenStream.
std::unique_ptr<TStorage> OpenStorage(const uint8_t* data, size_t size) {
    return std::make_unique<TCompoundFile>(data, size);
}
