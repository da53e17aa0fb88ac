#include "xls/filereader.h"

#include "text/fileopen.h"
#include "text/pathtext.h"
#include "xls/xlserror.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#define QUILLANE_POSIX_FILES 1
#include <unistd.h>
#endif

namespace {

[[noreturn]] void CannotOpen(const std::string& fileName, int reason) {
    throw EXLSError(FileOpenErrorText(fileName, reason ? reason : EIO));
}

} // namespace

std::string FileOpenErrorText(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + PathAsText(fileName) + "\". " + std::strerror(errorNumber);
}

void TFileImage::Fail(int reason) {
    CannotOpen(Name, reason);
}

// The file is read into memory, never mapped: a mapped file that another
// program cuts short while it is open (a download still going, a copy on a
// network share) would kill the process at the next lookup (SIGBUS).
TFileImage::TFileImage(const std::string& fileName) : Name(fileName) {
    const TOpenedFile opened = OpenRegularFile(fileName);
    if (opened.NotAFile)
        throw EXLSError("Cannot open file \"" + PathAsText(fileName) + "\". " + kNotAFileReason);
    if (!opened.File)
        CannotOpen(fileName, opened.Error ? opened.Error : ENOENT);
    Handle = opened.File;
    OpenedSize = opened.Size;
}

TFileImage::~TFileImage() {
    if (Handle)
        std::fclose(Handle);
}

#ifdef QUILLANE_POSIX_FILES

namespace {

// Reads up to `count` bytes at `offset`; how many (fewer at the file's end),
// or -1 with errno set.
ssize_t ReadAt(int fd, uint8_t* buffer, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the file shrank meanwhile: what it holds now
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

std::vector<uint8_t> TFileImage::Head(size_t count) {
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(count, OpenedSize)));
    const ssize_t n = ReadAt(fileno(Handle), head.data(), head.size(), 0);
    if (n < 0)
        Fail(errno);
    head.resize(static_cast<size_t>(n));
    return head;
}

void TFileImage::ReadAll() {
    if (OpenedSize > kMaxStreamBytes)
        throw EXLSError(kMsgTooLarge);
    Copy.resize(static_cast<size_t>(OpenedSize));
    const ssize_t n = ReadAt(fileno(Handle), Copy.data(), Copy.size(), 0);
    if (n < 0)
        Fail(errno);
    std::fclose(Handle);
    Handle = nullptr;
    Bytes = Copy.data();
    SizeBytes = static_cast<size_t>(n);
}

#else

// Windows: the C library reads the file.
std::vector<uint8_t> TFileImage::Head(size_t count) {
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(count, OpenedSize)));
    errno = 0;
    if (_fseeki64(Handle, 0, SEEK_SET) != 0)
        Fail(errno);
    head.resize(std::fread(head.data(), 1, head.size(), Handle));
    if (std::ferror(Handle))
        Fail(errno);
    return head;
}

void TFileImage::ReadAll() {
    if (OpenedSize > kMaxStreamBytes)
        throw EXLSError(kMsgTooLarge);
    Copy.resize(static_cast<size_t>(OpenedSize));
    errno = 0;
    if (_fseeki64(Handle, 0, SEEK_SET) != 0)
        Fail(errno);
    const size_t n = std::fread(Copy.data(), 1, Copy.size(), Handle);
    if (n != Copy.size() && std::ferror(Handle))
        Fail(errno);
    std::fclose(Handle);
    Handle = nullptr;
    Bytes = Copy.data();
    SizeBytes = n;
}

#endif
