#include "core/fileio.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Paths are 8-bit text in the ANSI code page, as the C library reads them.
std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    const int n =
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (n > 0) {
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], n);
    }
    return wide;
}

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
    throw std::runtime_error("Unable to write to " + path + ": " + reason);
}

} // namespace

void ReplaceFileContents(const std::string& path, const std::string& bytes) {
    const std::wstring target = WidePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        Fail(path, ERROR_ACCESS_DENIED);
    const std::wstring temp = target + L".tmp~";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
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
