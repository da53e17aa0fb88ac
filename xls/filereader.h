// A whole file's bytes, read into memory (huge pages for a large file). The
// workbook reader and the compound-file reader work on these bytes; nothing
// is copied from them.
#pragma once

#include "xls/largealloc.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TFileImage {
public:
    // Opens the file and reads it; throws EXLSError with the system's reason
    // ("Cannot open file ..."). Only a regular file is read.
    explicit TFileImage(const std::string& fileName);
    ~TFileImage();
    TFileImage(const TFileImage&) = delete;
    TFileImage& operator=(const TFileImage&) = delete;

    const uint8_t* Data() const { return Bytes; }
    size_t Size() const { return SizeBytes; }

private:
    const uint8_t* Bytes = nullptr;
    size_t SizeBytes = 0;
    TLargeVector<uint8_t> Copy;
};

// "Cannot open file "NAME". REASON", the text used for every file that cannot
// be opened, with the system's reason for `errorNumber`.
std::string FileOpenErrorText(const std::string& fileName, int errorNumber);
