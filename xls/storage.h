// What the workbook reader needs of a structured-storage (compound document)
// service: the is-compound test, the names of the root storage's elements, and
// a root stream's bytes. Our own compound-file reader (compoundfile.cpp) works
// on the file's bytes in memory.
#pragma once

#include "xls/largealloc.h"
#include "xls/xlserror.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStorageStream {
public:
    virtual ~TStorageStream() = default;
    // Reads up to `count` bytes at the current position and returns how many
    // were read: fewer than asked, 0 at the end, when the stream ends.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Moves the position by `offset` from the start (origin 0), the current
    // position (1) or the end (2) and returns the new position. A position
    // before the start fails; one past the end is allowed and reads nothing.
    virtual uint64_t Seek(int64_t offset, int origin) = 0;
    virtual uint64_t Size() const = 0;
    // The whole stream as one block: inside the file's bytes when its sectors
    // follow each other there, else copied into `copy`.
    virtual const uint8_t* Bytes(TLargeVector<uint8_t>& copy) = 0;
};

class TStorage {
public:
    virtual ~TStorage() = default;
    // Names of the root storage's elements (streams and storages).
    virtual std::vector<std::string> ElementNames() const = 0;
    // Opens the root storage's stream of this name for reading. Names compare
    // as the format compares them: ASCII letters in either case are equal.
    virtual std::unique_ptr<TStorageStream> OpenStream(const std::string& name) = 0;
};

// Names as compound files compare them: ASCII letters in either case alike.
bool SameElementName(const std::string& a, const std::string& b);

// A compound file's header: its first 512 bytes.
constexpr size_t kStorageHeaderBytes = 512;

// True when the bytes start with a compound file's 8-byte signature.
bool HasStorageSignature(const uint8_t* data, size_t size);
// True when the bytes start with a whole compound-file header.
bool IsStorageData(const uint8_t* data, size_t size);

// What a compound file's 512-byte header says, checked against the file's
// size: read before the file is, so that a damaged one is refused without
// reading it whole, and again by OpenStorage.
struct TStorageHeader {
    unsigned SectorShift = 9;
    uint64_t SectorCount = 0; // sectors that start inside the file
    uint32_t FatSectorCount = 0;
    uint32_t FirstDirSector = 0;
    uint32_t FirstMiniFatSector = 0;
    uint32_t FirstDifatSector = 0;
    uint32_t Difat[109] = {}; // the first FAT sectors, listed in the header
};
// Reads the header at the start of `data` (`size` bytes, of a file of
// `fileSize` bytes); throws EXLSError ("Compound file is damaged: ...") for a
// header that is cut short or that no sound file of this size has.
TStorageHeader ReadStorageHeader(const uint8_t* data, size_t size, uint64_t fileSize);

// A compound file held in memory; the bytes must stay valid and unchanged
// while the storage or any of its streams is used. Throws EXLSError.
std::unique_ptr<TStorage> OpenStorage(const uint8_t* data, size_t size);
