// TXLSRead: single cell values out of Excel workbooks in the binary BIFF
// formats, from Excel 2.x worksheets (bare BIFF2 to BIFF5 streams) to
// Excel 97-2003 workbooks (a "Workbook" or "Book" stream in a compound file).
//
// Usage: set FileName, Open, any number of GetCellValue calls, Close.
// Every lookup gives the value that a walk of the stream from its start gives;
// to make many lookups cheap the reader keeps, per Open, the shared-string
// table and an index of the sheets' records (see xlsindex.h).
#pragma once

#include "xls/cellvalue.h"
#include "xls/xlserror.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TXLSReadState;
class TFileImage;

class TXLSRead {
public:
    TXLSRead();
    ~TXLSRead();
    TXLSRead(const TXLSRead&) = delete;
    TXLSRead& operator=(const TXLSRead&) = delete;

    // Settings.
    std::string FileName;
    std::string StrTRUE = "TRUE";   // a formula's cached boolean true
    std::string StrFALSE = "FALSE"; // a formula's cached boolean false
    // Windows code page for shared strings; 0 is the system's code page.
    int Codepage() const { return CodepageValue; }
    void SetCodepage(int codePage) { CodepageValue = codePage < 0 ? 0 : codePage; }

    // Opens FileName (closing a file still open first). Throws EXLSError.
    void Open();
    // Opens a workbook held in memory instead of FileName. The bytes are not
    // copied: they must stay valid and unchanged until Close.
    void OpenMemory(const void* data, size_t size);
    // Releases the file; harmless when nothing is open.
    void Close();
    bool IsOpen() const;

    // Looks up one cell: Sheet is the 0-based sheet position in the workbook
    // (unused in a worksheet file), Col and Row are 0-based. True with Value
    // set when found; false with Value untouched when not. Throws EXLSError.
    bool GetCellValue(int Sheet, int Col, int Row, TCellValue& Value);

    // 0 before the first Open; 1 to 3 for BIFF2, BIFF3 and BIFF4 streams (and
    // streams that pass for them), 4 for a bare BIFF5 stream, 5 for a BIFF5/7
    // and 6 for a BIFF8 compound file (as the stream's BOF says; without a
    // BOF version, a "Book" stream is 5 and a "Workbook" stream 6). Kept after
    // Close.
    int FormatLevel() const { return Level; }
    // The largest record data the format level expects: 8224 or 2080 bytes.
    int MaxRecordSize() const { return Level == 6 ? 8224 : 2080; }

    // Whether a file that starts with these bytes is one this reader opens
    // rather than text: a compound file's signature or a worksheet's BOF
    // record. The first 8 bytes are enough.
    static bool LooksLikeWorkbook(const void* head, size_t size);

    // When false, every lookup walks the stream from its start without the
    // index, as the format's own lookup does. For tests and debugging: results
    // are the same either way.
    bool UseIndex = true;

private:
    void OpenBytes(const uint8_t* data, size_t size, std::unique_ptr<TFileImage> file);

    int CodepageValue = 0;
    int Level = 0;
    std::unique_ptr<TXLSReadState> State;
};
