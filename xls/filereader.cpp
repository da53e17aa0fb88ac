#include "xls/filereader.h"

#include "xls/xlserror.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#define QUILLANE_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// File names are UTF-8 text, as in the rest of the program: the system takes
// them as UTF-16, so any name it allows opens. Messages are in the ANSI code
// page of the program's texts.
std::wstring ConvertTo16(const std::string& text, UINT codePage) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

std::string NameAsText(const std::string& fileName) {
    const std::wstring wide = ConvertTo16(fileName, CP_UTF8);
    std::string text(wide.size() * 2 + 1, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::FILE* OpenForReading(const std::string& fileName) {
    return _wfopen(ConvertTo16(fileName, CP_UTF8).c_str(), L"rb");
}
#else
std::string NameAsText(const std::string& fileName) {
    return fileName;
}

[[maybe_unused]] std::FILE* OpenForReading(const std::string& fileName) {
    return std::fopen(fileName.c_str(), "rb");
}
#endif

[[noreturn]] void CannotOpen(const std::string& fileName, int reason) {
    throw EXLSError(FileOpenErrorText(fileName, reason ? reason : EIO));
}

} // namespace

std::string FileOpenErrorText(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + NameAsText(fileName) + "\". " + std::strerror(errorNumber);
}

void TFileImage::Fail(int reason) {
    CannotOpen(Name, reason);
}

#ifdef QUILLANE_POSIX_FILES

// The file is read into memory, never mapped: a mapped file that another
// program cuts short while it is open (a download still going, a copy on a
// network share) would kill the process at the next lookup (SIGBUS).
TFileImage::TFileImage(const std::string& fileName) : Name(fileName) {
    // Non-blocking, so a FIFO does not wait for a writer; it is refused below.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        CannotOpen(fileName, errno);
    struct stat info {};
    const int statError = fstat(fd, &info) != 0 ? errno : 0;
    if (statError || !S_ISREG(info.st_mode)) {
        const int reason = statError;
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            CannotOpen(fileName, EISDIR);
        if (!reason)
            throw EXLSError("Cannot open file \"" + fileName +
                            "\". Not a file but a device or a pipe");
        CannotOpen(fileName, reason);
    }
    Fd = fd;
    OpenedSize = static_cast<uint64_t>(info.st_size);
}

TFileImage::~TFileImage() {
    if (Fd >= 0)
        ::close(Fd);
}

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
    const ssize_t n = ReadAt(Fd, head.data(), head.size(), 0);
    if (n < 0)
        Fail(errno);
    head.resize(static_cast<size_t>(n));
    return head;
}

void TFileImage::ReadAll() {
    if (OpenedSize > kMaxStreamBytes)
        throw EXLSError(kMsgTooLarge);
    Copy.resize(static_cast<size_t>(OpenedSize));
    const ssize_t n = ReadAt(Fd, Copy.data(), Copy.size(), 0);
    if (n < 0)
        Fail(errno);
    ::close(Fd);
    Fd = -1;
    Bytes = Copy.data();
    SizeBytes = static_cast<size_t>(n);
}

#else

// Windows: the C library reads the file.
TFileImage::TFileImage(const std::string& fileName) : Name(fileName) {
    errno = 0;
    Handle = OpenForReading(fileName);
    if (!Handle)
        CannotOpen(fileName, errno ? errno : ENOENT);
    errno = 0;
    const long long end = _fseeki64(Handle, 0, SEEK_END) == 0 ? _ftelli64(Handle) : -1;
    if (end < 0) {
        // No destructor runs for a constructor that throws.
        const int reason = errno;
        std::fclose(Handle);
        Handle = nullptr;
        Fail(reason);
    }
    OpenedSize = static_cast<uint64_t>(end);
}

TFileImage::~TFileImage() {
    if (Handle)
        std::fclose(Handle);
}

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
