// Reading a whole file into memory, with the system's reason on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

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

// Throws the EFileError above: "WHAT file "PATH". REASON", WHAT being
// "Cannot open" or "Cannot read".
[[noreturn]] void ThrowFileError(const char* what, const std::string& path,
                                 const std::string& reason, bool missing = false);

// "1 MiB", "64 MiB", or "N bytes" when not a whole number of MiB.
std::string SizeText(uint64_t bytes);
