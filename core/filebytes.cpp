#include "core/filebytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

std::string SizeText(uint64_t bytes) {
    const uint64_t mib = uint64_t{1} << 20;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    uint64_t size = 0;
    std::string reason;
    bool missing = false;
    std::unique_ptr<std::FILE, TFileCloser> file(OpenFileToRead(path, size, reason, missing));
    if (!file)
        ThrowFileError("Cannot open", path, reason, missing);
    const std::string tooLarge = "File is larger than " + SizeText(maxBytes);
    if (size > maxBytes)
        ThrowFileError("Cannot read", path, tooLarge);
    // One read of the whole file; a file that grew since is read on in
    // chunks, up to the limit.
    std::string data(static_cast<size_t>(size), '\0');
    size_t filled = 0, got;
    while (filled < data.size() &&
           (got = std::fread(&data[filled], 1, data.size() - filled, file.get())) > 0)
        filled += got;
    data.resize(filled);
    char buffer[65536];
    while (!std::ferror(file.get()) &&
           (got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        if (got > maxBytes - data.size())
            ThrowFileError("Cannot read", path, tooLarge);
        data.append(buffer, got);
    }
    if (std::ferror(file.get()))
        ThrowFileError("Cannot read", path, std::strerror(errno));
    return data;
}
