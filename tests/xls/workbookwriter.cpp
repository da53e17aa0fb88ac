/*
 * Turns lists of cells into the bytes of a BIFF8 workbook and wraps them in a compound file. Each
 * record is built in a buffer of its own, so its length is known before its header goes out.
 * Stream gathers the distinct texts first, because text cells store only a number into the shared
 * table. It then measures the globals, lays the sheets out behind them and writes the globals
 * again with the sheets' real positions. The container step cuts the result into 512-byte sectors
 * and adds the directory and the tables that link them.
 */
#include "workbookwriter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// Multi-byte values are split by shifts, so they go out low byte first on any host. Arguments
// wider than their field lose the upper bits.
class TBytes {
public:
    std::vector<uint8_t> Data;
    void U8(unsigned v) { Data.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // memcpy reads the bit pattern without breaking aliasing rules. The low half goes first: 1.0,
    // or 0x3FF0000000000000, becomes six zero bytes, then F0 3F.
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    void Raw(const std::string& s) { Data.insert(Data.end(), s.begin(), s.end()); }
    void Append(const std::vector<uint8_t>& bytes) {
        Data.insert(Data.end(), bytes.begin(), bytes.end());
    }
    size_t Size() const { return Data.size(); }
    // Fills in a value that is known only after its place was written. The buffer does not grow
    // here, so `at + 3` must lie below Size().
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A record takes data.Size() + 4 bytes, and the position sums in SheetStream count on that. The
// length has to fit 16 bits.
void Record(TBytes& out, unsigned id, const TBytes& data) {
    out.U16(id);
    out.U16(static_cast<unsigned>(data.Size()));
    out.Append(data.Data);
}

void Bof(TBytes& out, unsigned kind) {
    TBytes d;
    d.U16(0x0600);
    d.U16(kind);
    d.U16(0x0DBB);
    d.U16(0x07CC);
    d.U32(0x41);
    d.U32(0x06);
    Record(out, 0x0809, d);
}

void Eof(TBytes& out) {
    Record(out, 0x000A, TBytes());
}

// The SST the way Excel writes it: a string's header never splits, its
// characters split with a repeated option byte (all 8-bit here).
void SharedStrings(TBytes& out, const std::vector<std::string>& strings, uint32_t uses) {
    constexpr size_t kMaxData = 8224;
    std::vector<TBytes> records(1);
    records[0].U32(uses);
    records[0].U32(static_cast<uint32_t>(strings.size()));
    for (const std::string& s : strings) {
        // Three header bytes and at least one character byte must fit, or the string starts a new
        // record. At 8220 bytes it still fits; at 8221 it moves on.
        if (records.back().Size() + 4 > kMaxData)
            records.emplace_back();
        records.back().U16(static_cast<unsigned>(s.size()));
        records.back().U8(0);
        size_t done = 0;
        while (done < s.size()) {
            // Cannot wrap below zero: no record grows past kMaxData. A first string of 9000
            // characters starts at byte 11, puts 8213 here and the other 787 in the next record,
            // after its option byte.
            size_t room = kMaxData - records.back().Size();
            if (room == 0) {
                records.emplace_back();
                records.back().U8(0);
                continue;
            }
            const size_t n = std::min(room, s.size() - done);
            records.back().Raw(s.substr(done, n));
            done += n;
        }
    }
    // Only the first record carries the SST id; the others follow directly as CONTINUE records,
    // since a reader joins them by their order.
    Record(out, 0x00FC, records[0]);
    for (size_t i = 1; i < records.size(); ++i)
        Record(out, 0x003C, records[i]);
}

// `colLimit` is one past the last column. With its header the record is always 20 bytes, which
// SheetStream uses for the DBCELL offsets.
void RowRecord(TBytes& out, unsigned row, unsigned firstCol, unsigned colLimit) {
    TBytes d;
    d.U16(row);
    d.U16(firstCol);
    d.U16(colLimit);
    d.U16(255);
    d.U16(0);
    d.U16(0);
    d.U32(0x100);
    Record(out, 0x0208, d);
}

// All three kinds share the row, column and XF fields and differ in the value and the record id. A
// text must already be in `index`, as at() throws for an unknown one.
void CellRecord(TBytes& out, const TWorkbookWriter::TCell& cell,
                std::map<std::string, uint32_t>& index) {
    TBytes d;
    d.U16(cell.Row);
    d.U16(cell.Col);
    d.U16(15);
    switch (cell.Kind) {
    case TWorkbookWriter::TCell::kNumber:
        d.F64(cell.Value);
        Record(out, 0x0203, d);
        break;
    case TWorkbookWriter::TCell::kRk:
        d.U32(cell.RkValue);
        Record(out, 0x027E, d);
        break;
    case TWorkbookWriter::TCell::kText:
        d.U32(index.at(cell.Text));
        Record(out, 0x00FD, d);
        break;
    }
}

// One sheet's records for stream position `base`.
TBytes SheetStream(const TWorkbookWriter::TSheet& sheet, size_t base,
                   std::map<std::string, uint32_t>& index) {
    // Rows and the cells of each.
    std::vector<std::pair<unsigned, std::vector<const TWorkbookWriter::TCell*>>> rows;
    // Only neighbouring cells with the same row number are grouped, so the cells must come in row
    // order. A row that came back later would get a second group and a second ROW record.
    for (const auto& cell : sheet.Cells) {
        if (rows.empty() || rows.back().first != cell.Row)
            rows.push_back({cell.Row, {}});
        rows.back().second.push_back(&cell);
    }
    const unsigned firstRow = rows.empty() ? 0 : rows.front().first;
    const unsigned rowLimit = rows.empty() ? 0 : rows.back().first + 1;
    TBytes out;
    Bof(out, 0x0010);
    // Rows go in blocks of 32, rounded up: 33 rows make two blocks. INDEX holds one position for
    // each block.
    const size_t blocks = (rows.size() + 31) / 32;
    size_t indexAt = 0;
    if (sheet.Indexed) {
        TBytes d;
        d.U32(0);
        d.U32(firstRow);
        d.U32(rowLimit);
        d.U32(0);
        for (size_t i = 0; i < blocks; ++i)
            d.U32(0); // filled in below
        // Skips the record header (4 bytes) and the four fixed fields (16) to reach the first
        // block position. The BOF before it takes 20 bytes, so this is 40, and block 1 follows at
        // 44.
        indexAt = out.Size() + 4 + 16;
        Record(out, 0x020B, d);
    }
    TBytes dims;
    dims.U32(firstRow);
    dims.U32(rowLimit);
    dims.U16(0);
    dims.U16(7);
    dims.U16(0);
    Record(out, 0x0200, dims);

    // Each block is its ROW records, then the cells of those rows, then the DBCELL record if the
    // sheet is indexed.
    for (size_t b = 0; b * 32 < rows.size(); ++b) {
        const size_t first = b * 32, last = std::min(rows.size(), first + 32);
        const size_t firstRowPos = out.Size();
        for (size_t r = first; r < last; ++r) {
            unsigned lo = 0xFFFF, hi = 0;
            for (const auto* c : rows[r].second) {
                lo = std::min<unsigned>(lo, c->Col);
                hi = std::max<unsigned>(hi, c->Col);
            }
            RowRecord(out, rows[r].first, lo, hi + 1);
        }
        std::vector<int> offsets;
        // The first offset counts from the end of the block's first ROW record, each later one
        // from the previous row's first cell. With 32 rows the first offset is 32 * 20 - 20 = 620.
        size_t prev = firstRowPos + 20;
        for (size_t r = first; r < last; ++r) {
            offsets.push_back(static_cast<int>(out.Size() - prev));
            prev = out.Size();
            for (const auto* c : rows[r].second)
                CellRecord(out, *c, index);
        }
        if (sheet.Indexed) {
            // `out` starts at zero, but INDEX wants positions in the whole stream, hence `base`.
            // This must run before the DBCELL record is appended, while out.Size() is still where
            // that record starts.
            out.Put32(indexAt + 4 * b, static_cast<uint32_t>(base + out.Size()));
            TBytes d;
            d.U32(static_cast<uint32_t>(out.Size() - firstRowPos));
            for (int o : offsets)
                d.U16(static_cast<unsigned>(o) & 0xFFFF);
            Record(out, 0x00D7, d);
        }
    }
    Eof(out);
    return out;
}

} // namespace

std::vector<uint8_t> TWorkbookWriter::Stream() const {
    std::vector<std::string> strings;
    std::map<std::string, uint32_t> index;
    uint32_t uses = 0;
    // `uses` counts every text cell, `strings` only the distinct texts. Cells "a", "b", "a" give
    // three uses, two strings and the indexes 0, 1, 0.
    for (const auto& sheet : Sheets)
        for (const auto& cell : sheet.Cells)
            if (cell.Kind == TCell::kText) {
                ++uses;
                if (index.emplace(cell.Text, static_cast<uint32_t>(strings.size())).second)
                    strings.push_back(cell.Text);
            }

    // Runs twice, so its size must not depend on the values in `positions`: each takes four bytes
    // whatever it holds.
    auto globals = [&](const std::vector<uint32_t>& positions) {
        TBytes g;
        Bof(g, 0x0005);
        TBytes cp;
        cp.U16(1200);
        Record(g, 0x0042, cp);
        // 16 XF records with the General format; cells use XF 15. The reader
        // ignores them; other readers need them.
        for (int i = 0; i < 16; ++i) {
            TBytes xf;
            xf.U16(0);
            xf.U16(0);
            // The first 15 are style records and the last is a cell format, the number 15 that
            // CellRecord writes.
            xf.U16(i < 15 ? 0xFFF5 : 0x0001);
            xf.U8(0x20);
            xf.U8(0);
            xf.U8(0);
            xf.U8(0);
            xf.U32(0);
            xf.U32(0);
            xf.U16(0x20C0);
            Record(g, 0x00E0, xf);
        }
        for (size_t i = 0; i < Sheets.size(); ++i) {
            TBytes d;
            d.U32(positions[i]);
            d.U8(0);
            d.U8(0);
            // The length field is one byte, so a sheet name may have at most 255 bytes; the zero
            // after it marks 8-bit characters.
            d.U8(static_cast<unsigned>(Sheets[i].Name.size()));
            d.U8(0);
            d.Raw(Sheets[i].Name);
            Record(g, 0x0085, d);
        }
        SharedStrings(g, strings, uses);
        Eof(g);
        return g;
    };
    std::vector<uint32_t> positions(Sheets.size(), 0);
    // The first pass writes zeros as positions and serves only for its length, which is where the
    // first sheet starts.
    size_t pos = globals(positions).Size();
    std::vector<TBytes> sheets;
    for (size_t i = 0; i < Sheets.size(); ++i) {
        positions[i] = static_cast<uint32_t>(pos);
        sheets.push_back(SheetStream(Sheets[i], pos, index));
        pos += sheets.back().Size();
    }
    TBytes out = globals(positions);
    for (const auto& s : sheets)
        out.Append(s.Data);
    return out.Data;
}

std::vector<uint8_t>
MakeCompoundFile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams) {
    constexpr size_t kSector = 512;
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    std::vector<std::vector<uint8_t>> sectors;
    std::vector<uint32_t> fat;
    // Appends the data as consecutive sectors, the last one filled with zeros, and returns the
    // number of the first. `fat` grows along with `sectors`, so fat[i] names the sector after i:
    // 4097 bytes take nine sectors, the ninth marked kEnd.
    auto addChain = [&](const std::vector<uint8_t>& data) {
        const size_t count = std::max<size_t>(1, (data.size() + kSector - 1) / kSector);
        const uint32_t start = static_cast<uint32_t>(sectors.size());
        for (size_t i = 0; i < count; ++i) {
            std::vector<uint8_t> s(kSector, 0);
            const size_t n = std::min(kSector, data.size() - std::min(data.size(), i * kSector));
            std::memcpy(s.data(), data.data() + i * kSector, n);
            sectors.push_back(std::move(s));
            fat.push_back(i + 1 < count ? start + static_cast<uint32_t>(i) + 1 : kEnd);
        }
        return start;
    };
    std::vector<uint32_t> starts;
    for (const auto& s : streams) {
        if (s.second.size() < 4096)
            throw std::invalid_argument("streams must be at least 4096 bytes");
        starts.push_back(addChain(s.second));
    }
    // Directory: the root, then the streams chained as right siblings (a
    // degenerate but valid tree).
    TBytes dir;
    // Every entry comes to 128 bytes, four to a sector. The name field holds 64 bytes with its
    // terminator, so a name may have at most 31 characters; "Workbook" gives a length of 18.
    auto entry = [&](const std::string& name, unsigned type, uint32_t right, uint32_t child,
                     uint32_t start, uint64_t size) {
        TBytes e;
        for (char c : name)
            e.U16(static_cast<unsigned char>(c));
        e.U16(0);
        while (e.Size() < 64)
            e.U8(0);
        e.U16(name.empty() ? 0 : static_cast<unsigned>(2 * name.size() + 2));
        e.U8(type);
        e.U8(1);
        e.U32(0xFFFFFFFF);
        e.U32(right);
        e.U32(child);
        while (e.Size() < 116)
            e.U8(0);
        e.U32(start);
        e.U32(static_cast<uint32_t>(size));
        e.U32(static_cast<uint32_t>(size >> 32));
        dir.Append(e.Data);
    };
    // The root is entry 0, so stream i becomes entry i + 1 and its right sibling i + 2. kEnd and
    // size 0 say that there is no mini stream.
    entry("Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, kEnd, 0);
    for (size_t i = 0; i < streams.size(); ++i)
        entry(streams[i].first, 2,
              i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
              starts[i], streams[i].second.size());
    // Unused entries fill the last directory sector; one stream needs two of them beside the root.
    while (dir.Size() % kSector)
        entry("", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    const uint32_t dirStart = addChain(dir.Data);

    // FAT sectors, then DIFAT sectors for what the header's 109 entries
    // cannot list; both describe themselves in the FAT.
    const size_t perFat = kSector / 4;
    const size_t data = sectors.size();
    size_t fatSectors = 1, difatSectors = 0;
    // FAT and DIFAT sectors need FAT entries too, so the count is raised until it covers itself.
    // With 128 data sectors one FAT sector is too few (129 entries), and two hold all 130.
    for (;;) {
        // Each DIFAT sector lists 127 FAT sectors and keeps its last entry for the link to the
        // next, so 110 to 236 FAT sectors need one and 237 need two.
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + perFat - 2) / (perFat - 1) : 0;
        const size_t needed = (data + fatSectors + difatSectors + perFat - 1) / perFat;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const uint32_t fatStart = static_cast<uint32_t>(data);
    const uint32_t difatStart = static_cast<uint32_t>(data + fatSectors);
    fat.resize(data);
    fat.insert(fat.end(), fatSectors, kFatSect);
    fat.insert(fat.end(), difatSectors, 0xFFFFFFFC);
    fat.resize(fatSectors * perFat, kFree);
    // The sectors must be appended in the order the numbers assumed: FAT from `fatStart`, then
    // DIFAT from `difatStart`.
    for (size_t i = 0; i < fatSectors; ++i) {
        TBytes s;
        for (size_t j = 0; j < perFat; ++j)
            s.U32(fat[i * perFat + j]);
        sectors.push_back(s.Data);
    }
    for (size_t k = 0; k < difatSectors; ++k) {
        TBytes s;
        for (size_t j = 0; j < perFat - 1; ++j) {
            const size_t n = 109 + k * (perFat - 1) + j;
            s.U32(n < fatSectors ? fatStart + static_cast<uint32_t>(n) : kFree);
        }
        s.U32(k + 1 < difatSectors ? difatStart + static_cast<uint32_t>(k) + 1 : kEnd);
        sectors.push_back(s.Data);
    }

    // These fields add up to exactly one sector of 512 bytes. Sector numbers start after it, so
    // sector n lies at (n + 1) * 512 in the file.
    TBytes header;
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    header.Data.assign(signature, signature + 8);
    for (int i = 0; i < 16; ++i)
        header.U8(0);
    header.U16(0x3E);
    header.U16(3);
    header.U16(0xFFFE);
    header.U16(9);
    header.U16(6);
    for (int i = 0; i < 6; ++i)
        header.U8(0);
    header.U32(0);
    header.U32(static_cast<uint32_t>(fatSectors));
    header.U32(dirStart);
    header.U32(0);
    header.U32(4096);
    header.U32(kEnd);
    header.U32(0);
    header.U32(difatSectors ? difatStart : kEnd);
    header.U32(static_cast<uint32_t>(difatSectors));
    for (size_t i = 0; i < 109; ++i)
        header.U32(i < fatSectors ? fatStart + static_cast<uint32_t>(i) : kFree);
    std::vector<uint8_t> file = header.Data;
    for (const auto& s : sectors)
        file.insert(file.end(), s.begin(), s.end());
    return file;
}

std::vector<uint8_t> TWorkbookWriter::CompoundFile() const {
    std::vector<uint8_t> stream = Stream();
    if (stream.size() < 4096)
        stream.resize(4096, 0); // zeros after the last EOF, as some writers leave
    return MakeCompoundFile({{"Workbook", stream}});
}

void TWorkbookWriter::Save(const std::string& path) const {
    const std::vector<uint8_t> file = CompoundFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(f);
}

// `rows` may be at most 65536, as row numbers are 16 bits wide. The seven columns match the column
// limit that SheetStream writes in DIMENSIONS.
TWorkbookWriter MakeTransactionsWorkbook(int rows, bool indexed) {
    static const char* const kTypes[] = {"Payment", "Object Sale", "Object Pays"};
    TWorkbookWriter writer;
    TWorkbookWriter::TSheet sheet;
    sheet.Name = "Transactions";
    sheet.Indexed = indexed;
    using TCell = TWorkbookWriter::TCell;
    for (int r = 0; r < rows; ++r) {
        const uint16_t row = static_cast<uint16_t>(r);
        sheet.Cells.push_back({row, 0, TCell::kNumber, 39448.0 + r / 97.0, 0, {}});
        sheet.Cells.push_back({row, 1, TCell::kText, 0, 0, kTypes[r % 3]});
        sheet.Cells.push_back({row, 2, TCell::kText, 0, 0, "Item number " + std::to_string(r)});
        // An RK integer: the value sits above two flag bits, and flag 2 marks it as an integer.
        // Row 3 gives 75 << 2 | 2 = 302, read back as 75.
        sheet.Cells.push_back(
            {row, 3, TCell::kRk, 0, static_cast<uint32_t>(((r % 4) * 25) << 2 | 2), {}});
        sheet.Cells.push_back({row, 4, TCell::kNumber, 100.0 + r % 1000, 0, {}});
        sheet.Cells.push_back({row, 5, TCell::kText, 0, 0, "Region " + std::to_string(r % 50)});
        sheet.Cells.push_back(
            {row, 6, TCell::kText, 0, 0, "Resident" + std::to_string(r) + " Name"});
    }
    writer.Sheets.push_back(std::move(sheet));
    return writer;
}
