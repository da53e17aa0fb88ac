#include "core/filebytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/fileio.h"

namespace {

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    errno = 0;
    std::unique_ptr<std::FILE, TFileCloser> file(OpenFile(path, "rb"));
    if (!file) {
        const int error = errno;
        throw EFileError("Cannot open file \"" + PathAsText(path) + "\". " + std::strerror(error),
                         std::strerror(error), error == ENOENT);
    }
    std::string data;
    // One read of the whole file when its size is known; chunks after it.
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    size_t got;
    if (!ec && size <= maxBytes && size < (uint64_t{1} << 31)) {
        data.resize(static_cast<size_t>(size));
        size_t filled = 0;
        while (filled < data.size() &&
               (got = std::fread(&data[filled], 1, data.size() - filled, file.get())) > 0)
            filled += got;
        data.resize(filled);
    }
    char buffer[65536];
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        data.append(buffer, got);
        if (data.size() > maxBytes)
            throw EFileError("File is too large", "File is too large", false);
    }
    // A folder in the file's place opens but fails here ("Is a directory").
    if (std::ferror(file.get())) {
        const int error = errno;
        throw EFileError("Cannot read file \"" + path + "\". " + std::strerror(error),
                         std::strerror(error), false);
    }
    return data;
}
