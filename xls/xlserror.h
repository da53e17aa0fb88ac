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

// Messages that more than one part of the reader gives.
inline constexpr const char* kMsgTooLarge = "File is too large";
inline constexpr const char* kMsgNotExcelFile = "File is not a Excel file";
