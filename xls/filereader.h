// A file opened read-only, read at absolute offsets. Shared by the compound
// file reader and the bare-stream path of the workbook reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class TReadOnlyFile {
public:
    // What others may do with the file while it is open. Only Windows
    // enforces it; elsewhere files are not locked.
    enum TSharing { shShareAll, shDenyWrite, shExclusive };

    // Opens the file; throws EStorageError with the system's reason.
    explicit TReadOnlyFile(const std::string& fileName, TSharing sharing = shShareAll);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    uint64_t Size() const { return SizeBytes; }
    // Reads up to `count` bytes at `offset`; returns how many were read (fewer
    // only at the end of the file). Throws EStorageError on a read error.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count);

private:
    std::string Name;
    std::FILE* Handle = nullptr;
    uint64_t SizeBytes = 0;
};
