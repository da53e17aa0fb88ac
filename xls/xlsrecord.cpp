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

void TStreamCursor::SeekBeforeStart() {
    throw EXLSError(kMsgSeekBeforeStart);
}
