#include "xls/filereader.h"

#include "xls/storage.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <share.h>
#else
#include <sys/stat.h>
#endif

namespace {

bool SeekTo(std::FILE* handle, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(handle, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(handle, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

int64_t TellEnd(std::FILE* handle) {
#ifdef _WIN32
    if (_fseeki64(handle, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(handle);
#else
    if (fseeko(handle, 0, SEEK_END) != 0)
        return -1;
    return ftello(handle);
#endif
}

} // namespace

std::string FileOpenErrorText(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + fileName + "\". " + std::strerror(errorNumber);
}

TReadOnlyFile::TReadOnlyFile(const std::string& fileName, TSharing sharing) : Name(fileName) {
    errno = 0;
#ifdef _WIN32
    const int share = sharing == shExclusive   ? _SH_DENYRW
                      : sharing == shDenyWrite ? _SH_DENYWR
                                               : _SH_DENYNO;
    Handle = _fsopen(fileName.c_str(), "rb", share);
#else
    (void)sharing;
    Handle = std::fopen(fileName.c_str(), "rb");
#endif
    if (!Handle)
        throw EStorageError(FileOpenErrorText(fileName, errno ? errno : ENOENT));
#ifndef _WIN32
    struct stat info;
    if (fstat(fileno(Handle), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(Handle);
        Handle = nullptr;
        throw EStorageError(FileOpenErrorText(fileName, EISDIR));
    }
#endif
    errno = 0;
    const int64_t end = TellEnd(Handle);
    if (end < 0) {
        // A directory opens on some systems but cannot be sized or read.
        const int reason = errno ? errno : EIO;
        std::fclose(Handle);
        Handle = nullptr;
        throw EStorageError(FileOpenErrorText(fileName, reason));
    }
    SizeBytes = static_cast<uint64_t>(end);
}

TReadOnlyFile::~TReadOnlyFile() {
    if (Handle)
        std::fclose(Handle);
}

size_t TReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (count == 0 || offset >= SizeBytes)
        return 0;
    errno = 0;
    if (!SeekTo(Handle, offset))
        throw EStorageError("Cannot read file \"" + Name + "\". " +
                            std::strerror(errno ? errno : EIO));
    const size_t got = std::fread(buffer, 1, count, Handle);
    if (got < count && std::ferror(Handle)) {
        const int reason = errno ? errno : EIO;
        std::clearerr(Handle);
        throw EStorageError("Cannot read file \"" + Name + "\". " + std::strerror(reason));
    }
    return got;
}
