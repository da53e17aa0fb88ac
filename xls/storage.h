// What the workbook reader needs of a structured-storage (compound document)
// service: the is-compound test, opening a file read-only, the names of the
// root storage's elements, and reading and seeking a root stream. The portable
// backend is our own compound-file reader (compoundfile.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be opened or read, or a compound file whose structure is
// damaged. The message is meant for the user.
class EStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
};

class TStorage {
public:
    virtual ~TStorage() = default;
    // Names of the root storage's elements (streams and storages).
    virtual std::vector<std::string> ElementNames() const = 0;
    // Opens the root storage's stream of exactly this name for reading.
    virtual std::unique_ptr<TStorageStream> OpenStream(const std::string& name) = 0;
};

// True only when the file exists, is readable and starts with a compound-file
// header; every failure answers false.
bool IsStorageFile(const std::string& fileName);

// Opens a compound file read-only. Throws EStorageError.
std::unique_ptr<TStorage> OpenStorage(const std::string& fileName);

// "Cannot open file "NAME". REASON", the text used for every file that cannot
// be opened, with the system's reason for `errorNumber`.
std::string FileOpenErrorText(const std::string& fileName, int errorNumber);
