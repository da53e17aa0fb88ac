#include "xls/xlsrecord.h"

#include <cinttypes>
#include <cstdio>

namespace {

const char* const kMsgSeekBeforeStart = "Seek before the start of the stream";

} // namespace

void TRecord::TooShort() const {
    char text[80];
    std::snprintf(text, sizeof(text), "Record 0x%04X at offset %" PRId64 " is too short", Id,
                  Offset);
    throw EXLSError(text);
}

void TStreamCursor::Seek(int64_t offset, int origin) {
    const int64_t base = origin == 1 ? Pos : 0;
    // Positions stay far below the int64 range: streams are under 2 GB and
    // offsets come from 32-bit fields.
    if (base + offset < 0)
        throw EXLSError(kMsgSeekBeforeStart);
    Pos = base + offset;
}
