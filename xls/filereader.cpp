#include "xls/filereader.h"

#include "xls/xlserror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

// QUILLANE_READ_FILES forces the plain-read path, to test it here.
#if (defined(__unix__) || defined(__APPLE__)) && !defined(QUILLANE_READ_FILES)
#define QUILLANE_MAP_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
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

// Record offsets are kept in 32 bits, and a stream is addressed as one block.
constexpr uint64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

[[noreturn]] void CannotOpen(const std::string& fileName, int reason) {
    throw EXLSError(FileOpenErrorText(fileName, reason ? reason : EIO));
}

} // namespace

std::string FileOpenErrorText(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + NameAsText(fileName) + "\". " + std::strerror(errorNumber);
}

#ifdef QUILLANE_MAP_FILES

TFileImage::TFileImage(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        CannotOpen(fileName, errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || !S_ISREG(info.st_mode)) {
        const int reason = errno ? errno : EIO;
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        CannotOpen(fileName, directory ? EISDIR : reason);
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        ::close(fd);
        throw EXLSError("File is too large");
    }
    SizeBytes = static_cast<size_t>(info.st_size);
    if (UsesHugePages(SizeBytes)) {
        // A mapping costs a page-table entry per 4 KB page, which is slow
        // where page tables are virtualised (10 MB: about 5 ms); reading
        // into a few huge pages costs about half of that.
        Copy.resize(SizeBytes);
        size_t done = 0;
        while (done < SizeBytes) {
            const ssize_t n = ::read(fd, Copy.data() + done, SizeBytes - done);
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
        return;
    }
    if (SizeBytes > 0) {
#ifdef MAP_POPULATE
        // Every page is read anyway; mapping them all at once saves a fault
        // per page.
        const int flags = MAP_PRIVATE | MAP_POPULATE;
#else
        const int flags = MAP_PRIVATE;
#endif
        void* map = mmap(nullptr, SizeBytes, PROT_READ, flags, fd, 0);
        if (map == MAP_FAILED) {
            const int reason = errno;
            ::close(fd);
            CannotOpen(fileName, reason);
        }
        Bytes = static_cast<const uint8_t*>(map);
        Mapped = true;
    }
    // The mapping keeps the file's pages; the descriptor is not needed.
    ::close(fd);
}

TFileImage::~TFileImage() {
    if (Mapped)
        munmap(const_cast<uint8_t*>(Bytes), SizeBytes);
}

#else

// Plain reading, for systems without a mapping implementation here.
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
        } else if (static_cast<uint64_t>(end) > kMaxFileBytes) {
            failure = "File is too large";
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
