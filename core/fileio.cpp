#include "core/fileio.h"

#include <cerrno>
#include <cstring>

std::FILE* OpenFileToRead(const std::string& path, uint64_t& size, std::string& reason,
                          bool& missing) {
    const TOpenedFile opened = OpenRegularFile(path);
    missing = false;
    if (!opened.File) {
        reason = opened.NotAFile ? NotAFileReason : std::strerror(opened.Error);
        missing = opened.Error == ENOENT;
        return nullptr;
    }
    size = opened.Size;
    return opened.File;
}
