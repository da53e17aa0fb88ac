/*
 * Picks a reader by a file's first bytes and passes cell reads on to it. Open stores the choice in
 * Kind and the read calls branch on it, so they answer for the file opened last.
 */
#include "spreadsheet/transactionsfile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/fileio.h"

namespace {

struct TFileCloser {
    // unique_ptr calls this only for a pointer that is not null, so fclose gets no null.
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
    // A file may hold fewer than eight bytes, so the count read goes along with the buffer.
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
