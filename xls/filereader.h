// A whole file's bytes, read into memory (huge pages for a large file). The
// workbook reader and the compound-file reader work on these bytes; nothing
// is copied from them. The file is opened first and read only when asked, so
// that its start and size can be checked before.
#pragma once

#include "xls/largealloc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TFileImage {
public:
    // Opens the file; throws EXLSError with the system's reason ("Cannot
    // open file ..."). Only a regular file is opened, without waiting for a
    // writer or a device. Nothing is read yet.
    explicit TFileImage(const std::string& fileName);
    ~TFileImage();
    TFileImage(const TFileImage&) = delete;
    TFileImage& operator=(const TFileImage&) = delete;

    // The file's size when it was opened.
    uint64_t FileSize() const { return OpenedSize; }
    // The first `count` bytes (fewer when the file is shorter), read without
    // the rest, so that a caller can refuse a file by its start.
    std::vector<uint8_t> Head(size_t count);
    // Reads the whole file, at most FileSize() bytes, and closes it.
    void ReadAll();

    const uint8_t* Data() const { return Bytes; }
    size_t Size() const { return SizeBytes; }

private:
    [[noreturn]] void Fail(int reason);

    std::string Name;
    uint64_t OpenedSize = 0;
    // Read with pread on POSIX systems, through the C library on Windows.
    std::FILE* Handle = nullptr;
    const uint8_t* Bytes = nullptr;
    size_t SizeBytes = 0;
    TLargeVector<uint8_t> Copy;
};

// "Cannot open file "NAME". REASON", the text used for every file that cannot
// be opened, with the system's reason for `errorNumber`.
std::string FileOpenErrorText(const std::string& fileName, int errorNumber);
