#include "spreadsheet/transactionsfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/filebytes.h"
#include "core/fileio.h"

namespace {

struct TFileCloser {
    // unique_ptr calls this only for a pointer that is not null, so fclose gets no null.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

TTransactionsFormat DetectTransactionsFormat(const std::string& fileName) {
    // Opened as every file read whole is: a pipe or a device is refused
    // before anything could wait on it.
    uint64_t size = 0;
    std::string reason;
    bool missing = false;
    std::unique_ptr<std::FILE, TFileCloser> file(OpenFileToRead(fileName, size, reason, missing));
    if (!file)
        ThrowFileError("Cannot open", fileName, reason, missing);
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file.get());
    if (std::ferror(file.get()))
        ThrowFileError("Cannot read", fileName, std::strerror(errno));
    if (TXLSRead::LooksLikeWorkbook(head, got))
        return TTransactionsFormat::Workbook;
    return TTransactionsFormat::Csv;
}

void TTransactionsCellSource::Open(const std::string& fileName) {
    // Both readers are closed, as the last file may have been of the other kind.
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

std::string TTransactionsCellSource::TextLayout() const {
    return Kind == TTransactionsFormat::Csv ? Csv.TextLayout() : std::string();
}
