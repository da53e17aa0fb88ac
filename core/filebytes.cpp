#include "core/filebytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/fileio.h"

namespace {

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

void ThrowFileError(const char* what, const std::string& path, const std::string& reason,
                    bool missing) {
    throw EFileError(std::string(what) + " file \"" + PathAsText(path) + "\". " + reason, reason,
                     missing);
}

// 67108864 gives "64 MiB", but 1572864 (one and a half) stays "1572864 bytes".
std::string SizeText(uint64_t bytes) {
    const uint64_t mib = uint64_t{1} << 20;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

void ReadFileInChunks(const std::string& path, uint64_t maxBytes,
                      const std::function<void(uint64_t size)>& opened,
                      const std::function<void(std::string_view chunk)>& chunk) {
    uint64_t size = 0;
    std::string reason;
    bool missing = false;
    std::unique_ptr<std::FILE, TFileCloser> file(OpenFileToRead(path, size, reason, missing));
    if (!file)
        ThrowFileError("Cannot open", path, reason, missing);
    const std::string tooLarge = "File is larger than " + SizeText(maxBytes);
    if (size > maxBytes)
        ThrowFileError("Cannot read", path, tooLarge);
    opened(size);
    // A file that grew since the open is read on, up to the limit.
    uint64_t total = 0;
    char buffer[65536];
    size_t got;
    while (!std::ferror(file.get()) &&
           (got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        if (got > maxBytes - total)
            ThrowFileError("Cannot read", path, tooLarge);
        total += got;
        chunk(std::string_view(buffer, got));
    }
    if (std::ferror(file.get()))
        ThrowFileError("Cannot read", path, std::strerror(errno));
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    std::string data;
    ReadFileInChunks(
        path, maxBytes, [&](uint64_t size) { data.reserve(static_cast<size_t>(size)); },
        [&](std::string_view chunk) { data.append(chunk); });
    return data;
}
