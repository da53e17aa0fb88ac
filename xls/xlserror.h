// The reader's failures. Messages are fixed English texts meant for the user.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

class EXLSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Record and field offsets are kept in 32 bits: a file or a workbook stream
// larger than this is refused with kMsgTooLarge.
constexpr uint64_t kMaxStreamBytes = std::numeric_limits<int32_t>::max();

// The largest workbook file the reader opens. A transactions sheet of
// 65,536 rows (the format's limit) and seven columns takes about 11 MB, so
// this leaves room for twenty times as much text per row; a sheet filled with
// numbers in all its 65,536 rows and some 220 columns would reach it. Reading
// such a file whole already takes a quarter of a gigabyte; anything larger is
// no transactions workbook.
constexpr uint64_t kMaxWorkbookFileBytes = uint64_t{256} << 20;

// Messages that more than one part of the reader gives.
inline constexpr const char* kMsgTooLarge = "File is too large";
inline constexpr const char* kMsgNotExcelFile = "File is not a Excel file";
