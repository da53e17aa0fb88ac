// Reading a whole file into memory, with the system's reason on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file's bytes. Throws std::runtime_error "Cannot open file "PATH". REASON"
// when it cannot be opened, "Cannot read file "PATH". REASON" when reading
// fails, and "File is too large" past `maxBytes`.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);
