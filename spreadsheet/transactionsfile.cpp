#include "spreadsheet/transactionsfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/fileio.h"

namespace {

const uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

TTransactionsFormat DetectTransactionsFormat(const std::string& fileName) {
    std::unique_ptr<std::FILE, TFileCloser> file(OpenFile(fileName, "rb"));
    if (!file)
        return TTransactionsFormat::Workbook;
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file.get());
    if (std::ferror(file.get()))
        return TTransactionsFormat::Workbook;
    if (got == sizeof(head) && std::equal(head, head + got, kCompoundSignature))
        return TTransactionsFormat::Workbook;
    // A bare BIFF2 to BIFF5 worksheet starts with a BOF record: 0x0009,
    // 0x0209, 0x0409 or 0x0809.
    if (got >= 2 && head[0] == 0x09 &&
        (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04 || head[1] == 0x08))
        return TTransactionsFormat::Workbook;
    return TTransactionsFormat::Csv;
}

void TTransactionsCellSource::Open(const std::string& fileName) {
    Close();
    Kind = DetectTransactionsFormat(fileName);
    if (Kind == TTransactionsFormat::Workbook) {
        Workbook.Open(fileName);
    } else {
        Csv.Codepage = Reader.Codepage();
        Csv.Open(fileName);
    }
}

void TTransactionsCellSource::Close() {
    Workbook.Close();
    Csv.Close();
}

bool TTransactionsCellSource::GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) {
    return Kind == TTransactionsFormat::Workbook ? Workbook.GetCellValue(Sheet, Col, Row, Value)
                                                 : Csv.GetCellValue(Sheet, Col, Row, Value);
}

int TTransactionsCellSource::RowLimit() const {
    return Kind == TTransactionsFormat::Workbook ? Workbook.RowLimit() : Csv.RowLimit();
}
