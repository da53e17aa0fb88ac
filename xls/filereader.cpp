#include "xls/filereader.h"

#include "xls/xlserror.h"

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

#ifdef QUILLANE_POSIX_FILES

// The file is read into memory, never mapped: a mapped file that another
// program cuts short while it is open (a download still going, a copy on a
// network share) would kill the process at the next lookup (SIGBUS).
TFileImage::TFileImage(const std::string& fileName) {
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
    if (static_cast<uint64_t>(info.st_size) > kMaxStreamBytes) {
        ::close(fd);
        throw EXLSError(kMsgTooLarge);
    }
    Copy.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < Copy.size()) {
        const ssize_t n = ::read(fd, Copy.data() + done, Copy.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            CannotOpen(fileName, reason);
        }
        if (n == 0)
            break; // the file shrank meanwhile: what it holds now
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    Bytes = Copy.data();
    SizeBytes = done;
}

TFileImage::~TFileImage() = default;

#else

// Windows: the C library reads the file.
TFileImage::TFileImage(const std::string& fileName) {
    errno = 0;
    std::FILE* handle = OpenForReading(fileName);
    if (!handle)
        CannotOpen(fileName, errno ? errno : ENOENT);
    std::string failure;
    int reason = 0;
    errno = 0;
    if (std::fseek(handle, 0, SEEK_END) != 0) {
        reason = errno;
    } else {
        const long end = std::ftell(handle);
        if (end < 0 || std::fseek(handle, 0, SEEK_SET) != 0) {
            reason = errno;
        } else if (static_cast<uint64_t>(end) > kMaxStreamBytes) {
            failure = kMsgTooLarge;
        } else {
            Copy.resize(static_cast<size_t>(end));
            if (std::fread(Copy.data(), 1, Copy.size(), handle) != Copy.size())
                reason = errno ? errno : EIO;
        }
    }
    std::fclose(handle);
    if (!failure.empty())
        throw EXLSError(failure);
    if (reason)
        CannotOpen(fileName, reason);
    Bytes = Copy.data();
    SizeBytes = Copy.size();
}

TFileImage::~TFileImage() = default;

#endif
