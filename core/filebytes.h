// Reading a whole file into memory, with the system's reason on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be read. The message names the file; Reason() is the
// system's own text ("Permission denied"), and Missing() says that the file
// (or a folder on its path) does not exist.
class EFileError : public std::runtime_error {
public:
    EFileError(const std::string& message, std::string reason, bool missing)
        : std::runtime_error(message), ReasonText(std::move(reason)), IsMissing(missing) {}
    const std::string& Reason() const { return ReasonText; }
    bool Missing() const { return IsMissing; }

private:
    std::string ReasonText;
    bool IsMissing;
};

// The file's bytes. Throws EFileError "Cannot open file "PATH". REASON" when
// it cannot be opened or is no regular file (a device or a pipe), and
// "Cannot read file "PATH". REASON" when reading fails or the file is larger
// than `maxBytes`: the size is checked before anything is read.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes);

// The same, for a reader that converts as it reads: `opened` is told the
// file's size once it is open and found small enough, then `chunk` gets the
// bytes in pieces of up to 64 KiB, in order. Throws as ReadWholeFile does.
void ReadFileInChunks(const std::string& path, uint64_t maxBytes,
                      const std::function<void(uint64_t size)>& opened,
                      const std::function<void(std::string_view chunk)>& chunk);

// Throws the EFileError above: "WHAT file "PATH". REASON", WHAT being
// "Cannot open" or "Cannot read".
[[noreturn]] void ThrowFileError(const char* what, const std::string& path,
                                 const std::string& reason, bool missing = false);

// "1 MiB", "64 MiB", or "N bytes" when not a whole number of MiB.
std::string SizeText(uint64_t bytes);
