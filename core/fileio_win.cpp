#include "core/fileio.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::wstring ToUtf16(const std::string& text, UINT codePage) {
    std::wstring wide;
    const int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n > 0) {
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    }
    return wide;
}

std::string FromUtf16(const std::wstring& wide, UINT codePage) {
    std::string text;
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                            nullptr, nullptr);
    }
    return text;
}

} // namespace

std::wstring WidePath(const std::string& path) {
    return ToUtf16(path, CP_UTF8);
}

std::string PathFromWide(const std::wstring& path) {
    return FromUtf16(path, CP_UTF8);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WidePath(path).c_str(), ToUtf16(mode, CP_ACP).c_str());
}

std::string PathAsText(const std::string& path) {
    return FromUtf16(WidePath(path), CP_ACP);
}

namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

[[noreturn]] void Fail(const std::string& path, DWORD error) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = n > 0 && text ? std::string(text, n) : "error " + std::to_string(error);
    LocalFree(text);
    // The system's texts end in ".\r\n"; the error box adds its own full stop.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    throw std::runtime_error("Unable to write to " + PathAsText(path) + ": " + reason);
}

// Where a link (or another reparse point) at `path` leads, as an open
// follows it: the file to replace, so that the link stays and its target
// gets the bytes. Anything else is its own target.
std::wstring FinalTarget(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return wide;
    const HANDLE file =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError()); // a link to nothing: never replaced by a file
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= target.size()) {
        target.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (n == 0 || n >= target.size())
        Fail(path, error);
    target.resize(n);
    return target;
}

} // namespace

void ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // Messages name the path the program knows; the work is done on its target.
    const std::wstring target = FinalTarget(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        Fail(path, ERROR_ACCESS_DENIED);
    const std::wstring temp = target + L".tmp~";
    // Made afresh, never opened through what has the name already: a
    // leftover or a planted link is deleted first (the link, not its target),
    // and CREATE_NEW fails if the name is taken again in between.
    if (!DeleteFileW(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        Fail(path, GetLastError());
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError());
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    // A hidden or system file stays so.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (ok && existed && kept && !SetFileAttributesW(temp.c_str(), kept)) {
        ok = false;
        error = GetLastError();
    }
    if (ok && !MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        Fail(path, error);
    }
}

std::FILE* OpenFileToRead(const std::string& path, uint64_t& size, std::string& reason,
                          bool& missing) {
    missing = false;
    errno = 0;
    std::FILE* file = OpenFile(path, "rb");
    if (!file) {
        const int error = errno;
        reason = std::strerror(error);
        missing = error == ENOENT;
        return nullptr;
    }
    // A device name (NUL, CON, COM1) or a pipe opens like a file.
    const intptr_t raw = _get_osfhandle(_fileno(file));
    LARGE_INTEGER length{};
    if (raw == -1 || GetFileType(reinterpret_cast<HANDLE>(raw)) != FILE_TYPE_DISK ||
        !GetFileSizeEx(reinterpret_cast<HANDLE>(raw), &length)) {
        std::fclose(file);
        reason = NotAFileReason;
        return nullptr;
    }
    size = static_cast<uint64_t>(length.QuadPart);
    return file;
}

bool FlushFileToDisk(std::FILE* file) {
    const intptr_t raw = _get_osfhandle(_fileno(file));
    if (raw == -1)
        return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(raw);
    // A device or pipe has nothing to keep on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return true;
    return FlushFileBuffers(handle) != 0;
}

int64_t OpenFileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));
}

bool CutFileBack(std::FILE* file, int64_t length) {
    return _chsize_s(_fileno(file), length) == 0;
}
